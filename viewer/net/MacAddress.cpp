// The MAC address of the validation record, from the IP Helper adapter list.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

#include "net/Validation.h"

namespace quarvel {

int formatMacAddress(char* destination, size_t size)
{
    if (!destination || size == 0)
        return 1;
    destination[0] = '\0';
    ULONG bytes = 0;
    DWORD status = GetAdaptersInfo(nullptr, &bytes);
    if (status != ERROR_SUCCESS && status != ERROR_BUFFER_OVERFLOW)
        return 1;
    if (bytes < sizeof(IP_ADAPTER_INFO))
        return 2;
    std::vector<unsigned char> buffer(bytes);
    IP_ADAPTER_INFO* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (GetAdaptersInfo(list, &bytes) != ERROR_SUCCESS)
        return 2;
    UINT length = list->AddressLength;
    if (length > MAX_ADAPTER_ADDRESS_LENGTH)
        length = MAX_ADAPTER_ADDRESS_LENGTH;
    formatMacBytes(list->Address, length, destination, size);
    return 0;
}

} // namespace quarvel
