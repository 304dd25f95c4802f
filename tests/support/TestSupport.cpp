// Shared helpers of the unit tests live beside this file.
