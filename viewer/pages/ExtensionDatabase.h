// The built-in table of known OpenGL and WGL extensions: for each name what it
// requires (or when it became core) and where its registry document is.
// The extension list window shows every row; the extension window looks a
// name up.
#pragma once

namespace quarvel {

struct ExtensionDbEntry {
    const char* name;         // as drivers report it; null ends the table
    const char* requirement;  // shown as is; may be empty
    const char* specUrl;      // registry document; may be empty
};

// 306 rows followed by a row whose name is null. A few names occur twice and
// four carry a trailing blank that is part of the name.
extern const ExtensionDbEntry extensionDatabase[];

// Number of rows before the terminating row.
int extensionDatabaseRowCount();

// Index of the first row whose name equals name, compared on at most 127
// characters; -1 when no row has it (or name is null).
int findExtensionRow(const char* name);

// Text the extension window shows for a row: the requirement when the row
// exists and its requirement is not empty, else "Requires: N.A.".
const char* extensionRequirementText(int row);

// Whether the row exists and has a registry address.
bool extensionHasSpecUrl(int row);

}  // namespace quarvel
