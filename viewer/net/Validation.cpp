#include "net/Validation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "MessageBoxes.h"
#include "Pelicor.h"
#include "net/HttpClient.h"
#include "net/HttpText.h"

namespace quarvel {

namespace {

// The numeric fields in the order the record sends them.
int ValidationRecord::*const kNumberFields[21] = {
    &ValidationRecord::vendorId,
    &ValidationRecord::deviceId,
    &ValidationRecord::cpuSpeedMHz,
    &ValidationRecord::maxTextureUnits,
    &ValidationRecord::maxVertexTextureImageUnits,
    &ValidationRecord::maxTextureImageUnits,
    &ValidationRecord::maxGeometryTextureImageUnits,
    &ValidationRecord::ropCount,
    &ValidationRecord::physicalGpuCount,
    &ValidationRecord::videoMemoryMB,
    &ValidationRecord::gpuTemperature,
    &ValidationRecord::shaderCoreCount,
    &ValidationRecord::vertexShaderUnits,
    &ValidationRecord::pixelShaderUnits,
    &ValidationRecord::maxMsaaSamples,
    &ValidationRecord::maxTextureSize,
    &ValidationRecord::maxViewportSize,
    &ValidationRecord::maxDrawBuffers,
    &ValidationRecord::maxVertexUniformComponents,
    &ValidationRecord::maxFragmentUniformComponents,
    &ValidationRecord::maxGeometryUniformComponents,
};

// The encoded texts sent after the numbers, in their order (email comes
// after glRenderer, raw; userName and macAddress follow).
ValidationText ValidationRecord::*const kTextsBeforeEmail[9] = {
    &ValidationRecord::biosVersion,         &ValidationRecord::cpuName,
    &ValidationRecord::glslVersion,         &ValidationRecord::gpuCodename,
    &ValidationRecord::driverDescription,   &ValidationRecord::glVersion,
    &ValidationRecord::osDescription,       &ValidationRecord::displayDeviceString,
    &ValidationRecord::glRenderer,
};

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void copyField(char* destination, size_t size, const std::string& text)
{
    snprintf(destination, size, "%s", text.c_str());
}

void encode(ValidationText& text)
{
    encodeField(text.source, kEncodeLimit, text.encoded);
}

} // namespace

bool isValidEmail(const char* text)
{
    if (!text || !*text || !strchr(text, '@'))
        return false;
    for (int i = 0; i < 127 && text[i]; ++i) {
        char c = text[i];
        if (!isLetterOrDigit(c) && c != '@' && c != '.' && c != '-')
            return false;
    }
    return true;
}

void encodeField(const char* source, int limit, char* destination)
{
    if (!destination)
        return;
    if (!source || !*source) {
        strcpy(destination, "NULL");
        return;
    }
    char* out = destination;
    for (int i = 0; i < limit && source[i]; ++i) {
        char c = source[i];
        if (c == ' ') {
            *out++ = '%';
            *out++ = '2';
            *out++ = '0';
        } else if (isLetterOrDigit(c) || c == '@' || c == '/' || c == '.' || c == '-') {
            *out++ = c;
        }
    }
    *out = '\0';
}

void formatMacBytes(const unsigned char* bytes, unsigned length, char* destination, size_t size)
{
    if (!destination || size == 0)
        return;
    destination[0] = '\0';
    size_t used = 0;
    for (unsigned i = 0; i < length && bytes; ++i) {
        int n = snprintf(destination + used, size - used, i + 1 < length ? "%.2X-" : "%.2X", bytes[i]);
        if (n < 0 || static_cast<size_t>(n) >= size - used) {
            destination[used] = '\0';  // no half-written pair
            break;
        }
        used += static_cast<size_t>(n);
    }
}

void fillValidationRecordFrom(const ValidationSources& sources, ValidationRecord& record)
{
    for (int i = 0; i < 21; ++i)
        record.*kNumberFields[i] = sources.numbers[i];
    if (!sources.biosVersion.empty())
        copyField(record.biosVersion.source, kFieldSourceSize, sources.biosVersion);
    copyField(record.gpuCodename.source, kFieldSourceSize, sources.gpuCodename);
    copyField(record.glRenderer.source, kFieldSourceSize, sources.glRenderer);
    copyField(record.displayDeviceString.source, kFieldSourceSize, sources.displayDeviceString);
    copyField(record.driverDescription.source, kFieldSourceSize, sources.driverDescription);
    if (!sources.glVersion.empty())
        copyField(record.glVersion.source, kFieldSourceSize, sources.glVersion);
    if (!sources.glslVersion.empty())
        copyField(record.glslVersion.source, kFieldSourceSize, sources.glslVersion);
    copyField(record.cpuName.source, kFieldSourceSize, sources.cpuName);
    copyField(record.osDescription.source, kFieldSourceSize, sources.osDescription);

    record.hasOpenCl = sources.clFirstPlatformHasDevices;
    if (record.hasOpenCl) {
        for (const ValidationClDevice& device : sources.clDevices) {
            if (!(device.type & 4u))
                continue;
            copyField(record.clDeviceVersion.source, kFieldSourceSize, device.version);
            record.clComputeUnits = device.computeUnits;
            record.clClockMHz = device.clockMHz;
        }
    }
    copyField(record.macAddress, kMacAddressSize, sources.macFound ? sources.macAddress : kNoMacAddress);
}

void fillValidationRecord(ValidationRecord& record)
{
    fillValidationRecordFrom(readValidationSources(), record);
}

ValidationSources readValidationSources()
{
    Pelicor* engine = Pelicor::getInstance();
    ValidationSources s;
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    float temperature = engine->getGpuTemperatureForTitle(0);
    const int numbers[21] = {
        engine->getVendorId(),
        engine->getDeviceId(),
        validationCpuSpeedMHz(),
        engine->getMaxTextureUnits(),
        engine->getMaxVertexTextureImageUnits(),
        engine->getMaxTextureImageUnits(),
        engine->getMaxGeometryTextureImageUnits(),
        engine->getRopCount(),
        engine->getPhysicalGpuCount(),
        engine->getVideoMemorySizeMB(),
        std::isfinite(temperature) ? static_cast<int>(temperature) : 0,
        engine->getShaderCoreCount(),
        engine->getVertexShaderUnitCount(),
        engine->getPixelShaderUnitCount(),
        engine->getMaxMsaaSamples(),
        engine->getMaxTextureSize(),
        engine->getMaxViewportSize(),
        engine->getMaxDrawBuffers(),
        engine->getMaxVertexUniformComponents(),
        engine->getMaxFragmentUniformComponents(),
        engine->getMaxGeometryUniformComponents(),
    };
    memcpy(s.numbers, numbers, sizeof(numbers));
    s.biosVersion = text(engine->getBiosVersion());
    s.gpuCodename = text(engine->getPrimaryGpuCodename());
    s.glRenderer = text(engine->getGlRenderer());
    s.displayDeviceString = text(engine->getDisplayDeviceString());
    s.driverDescription = text(engine->getDriverDescription());
    s.glVersion = text(engine->getGlVersionString());
    s.glslVersion = text(engine->getGlslVersionString());
    s.cpuName = text(engine->getCpuName());
    s.osDescription = text(engine->getOsDescription());
    readValidationClDevices(s);
    char mac[kMacAddressSize];
    s.macFound = formatMacAddress(mac, sizeof(mac)) == 0;
    if (s.macFound)
        s.macAddress = mac;
    return s;
}

std::string buildValidationValue(ValidationRecord& record)
{
    for (ValidationText ValidationRecord::*field : kTextsBeforeEmail)
        encode(record.*field);
    encode(record.userName);
    encode(record.clDeviceVersion);

    std::string vd;
    for (int i = 0; i < 21; ++i) {
        vd += std::to_string(record.*kNumberFields[i]);
        vd += '|';
    }
    for (ValidationText ValidationRecord::*field : kTextsBeforeEmail) {
        vd += (record.*field).encoded;
        vd += '|';
    }
    vd += record.email;
    vd += '|';
    vd += record.userName.encoded;
    vd += '|';
    vd += record.macAddress;
    if (record.hasOpenCl) {
        vd += '|' + std::to_string(record.clComputeUnits);
        vd += '|' + std::to_string(record.clClockMHz);
        vd += '|';
        vd += record.clDeviceVersion.encoded;
    }
    return vd;
}

int sendValidation(ValidationRecord& record, char* token, size_t capacity)
{
    if (!token || capacity == 0)
        return -1;
    token[0] = '\0';
    const std::string vd = buildValidationValue(record);
    const std::string request =
        buildValidationRequest(hostHeaderValue(updateServerHost(), updateServerPort()), vd);
    if (vd.size() > kMaxRequestLength || request.size() > kMaxRequestLength)
        return 0;  // never sent cut short; the caller reports it as not sent
    char reply[kHttpReplyCapacity];
    int received = httpExchange(request.c_str(), reply, sizeof(reply), HostLookup::HostByName);
    if (received < 0)
        return -1;
    extractToken(reply, token, capacity);
    return 0;
}

SubmitOutcome submitValidation(const char* email, const char* userName)
{
    if (!Pelicor::getInstance()->isPrimaryAdapterFound())
        return SubmitOutcome::NoAdapter;
    static ValidationRecord record;
    memset(&record, 0, sizeof(record));
    snprintf(record.email, sizeof(record.email), "%s", email ? email : "");
    if (record.email[0] && !isValidEmail(record.email)) {
        showError("%s", kInvalidEmailText);
        return SubmitOutcome::InvalidEmail;
    }
    const bool gaveEmail = record.email[0] != '\0';
    snprintf(record.userName.source, sizeof(record.userName.source), "%s", userName ? userName : "");
    fillValidationRecord(record);
    char token[kTokenCapacity];
    if (sendValidation(record, token, sizeof(token)) < 0)
        return SubmitOutcome::ExchangeFailed;
    if (tokenMeansSuccess(token)) {
        showInfo("%s", gaveEmail ? kSentWithEmailText : kSentText);
        return SubmitOutcome::Sent;
    }
    showError("%s", kNotSentText);
    return SubmitOutcome::NotSent;
}

} // namespace quarvel
