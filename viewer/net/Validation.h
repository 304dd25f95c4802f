// The validation submission: the record of the machine, its field encoding,
// the vd value, and the exchange with the maker's server.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace quarvel {

constexpr size_t kFieldSourceSize = 128;                    // 127 characters
constexpr size_t kFieldEncodedSize = 3 * (kFieldSourceSize - 1) + 1;
constexpr size_t kMacAddressSize = 32;                      // 31 characters
constexpr size_t kTokenCapacity = 512;                      // 511 characters
constexpr int kEncodeLimit = 127;

// One source text and its encoded form.
struct ValidationText {
    char source[kFieldSourceSize];
    char encoded[kFieldEncodedSize];
};

struct ValidationRecord {
    // the numeric fields, in the order they are sent
    int vendorId;
    int deviceId;
    int cpuSpeedMHz;
    int maxTextureUnits;
    int maxVertexTextureImageUnits;
    int maxTextureImageUnits;
    int maxGeometryTextureImageUnits;
    int ropCount;
    int physicalGpuCount;
    int videoMemoryMB;
    int gpuTemperature;
    int shaderCoreCount;
    int vertexShaderUnits;
    int pixelShaderUnits;
    int maxMsaaSamples;
    int maxTextureSize;
    int maxViewportSize;
    int maxDrawBuffers;
    int maxVertexUniformComponents;
    int maxFragmentUniformComponents;
    int maxGeometryUniformComponents;

    ValidationText biosVersion;
    ValidationText gpuCodename;
    ValidationText glRenderer;
    ValidationText displayDeviceString;
    ValidationText driverDescription;
    ValidationText glVersion;
    ValidationText glslVersion;
    ValidationText cpuName;
    ValidationText osDescription;
    char email[kFieldSourceSize];
    ValidationText userName;
    char macAddress[kMacAddressSize];
    bool hasOpenCl;           // OpenCL platform 0 has devices: the 36-field form
    ValidationText clDeviceVersion;
    int clComputeUnits;
    int clClockMHz;
};

// One OpenCL device of platform 0, as the record reads it.
struct ValidationClDevice {
    unsigned long long type = 0;   // OpenCL device type bits (4: GPU)
    std::string version;
    int computeUnits = 0;
    int clockMHz = 0;
};

// Everything fillValidationRecord reads from the rest of the program.
struct ValidationSources {
    int numbers[21] = {};          // in the record's order; gpuTemperature already truncated
    std::string biosVersion, gpuCodename, glRenderer, displayDeviceString, driverDescription, glVersion,
        glslVersion, cpuName, osDescription;
    bool clFirstPlatformHasDevices = false;
    std::vector<ValidationClDevice> clDevices;   // platform 0, in order
    bool macFound = false;
    std::string macAddress;
};

// "Invalid email format!" unless this holds: not empty, has an "@", and its
// first 127 characters are letters, digits, "@", "." or "-".
bool isValidEmail(const char* text);
// Spaces become %20; letters, digits, "@", "/", "." and "-" are copied; every
// other character is dropped; an empty source gives "NULL". At most limit
// source characters are read; destination holds at least 3 * limit + 1.
void encodeField(const char* source, int limit, char* destination);

// "%.2X-" per byte, "%.2X" after the last; the text is cut to destination's size.
void formatMacBytes(const unsigned char* bytes, unsigned length, char* destination, size_t size);
// The first adapter of the system's adapter list: 0, or 1 when the list
// cannot be sized, 2 when it cannot be read.
int formatMacAddress(char* destination, size_t size = kMacAddressSize);
constexpr const char* kNoMacAddress = "00-00-00-00-00-00";

// Fills the record (email and userName excepted) from the sources: numbers,
// texts cut to 127 characters, the OpenCL fields of the last GPU device of
// platform 0, the MAC address or kNoMacAddress.
void fillValidationRecordFrom(const ValidationSources& sources, ValidationRecord& record);
// The same from the engine, the start-up settings, the OpenCL inventory and
// the adapter list.
void fillValidationRecord(ValidationRecord& record);
// What the program supplies (readValidationSources reads the engine; the two
// reads below come from other parts of the viewer).
ValidationSources readValidationSources();
int validationCpuSpeedMHz();
void readValidationClDevices(ValidationSources& sources);

// Encodes the record's texts and builds the vd value: the 33-field form, or
// the 36-field form when record.hasOpenCl.
std::string buildValidationValue(ValidationRecord& record);

// 0 with the token (possibly empty: "Could not send..."), or -1 when the
// exchange failed before an answer. A request longer than 2047 characters is
// not sent: 0 with an empty token.
int sendValidation(ValidationRecord& record, char* token, size_t capacity);

// The messages of a submission.
constexpr const char* kInvalidEmailText = "Invalid email format!";
constexpr const char* kSentWithEmailText =
    "Validation data successfully sent.\n\rYou will receive an email with the url of the validation data.\n\r"
    "Thank you for your submission!";
constexpr const char* kSentText = "Validation data successfully sent.\n\rThank you for your submission!";
constexpr const char* kNotSentText = "Could not send validation data. Sorry...";

// The whole submission for the given form texts (edit 1140 and 1141): checks
// the e-mail, fills, sends, and shows the box. Returns what it did.
enum class SubmitOutcome { NoAdapter, InvalidEmail, ExchangeFailed, Sent, NotSent };
SubmitOutcome submitValidation(const char* email, const char* userName);

} // namespace quarvel
