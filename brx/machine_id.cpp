/*
 * Derives an identifying text for the computer and finds the platform's installed program. The
 * interfaces are listed, narrowed to wired Ethernet and packed in index order into a zeroed
 * buffer, whose hex form gives the identifier. Without such an address the identifier is read from
 * the ini file, where a random one is stored the first time. The install path comes from the same
 * ini file and is checked on disk before it is returned.
 */
#include "brx/machine_id.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "brx/utilities.h"
#include "platform/base/ini_file.h"
#include "platform/base/paths.h"

namespace {

// Both keys used here, UniqueID and ExePath, lie in this section.
constexpr const char* kSection = "SYSTEM";

// Radios show up as Ethernet on Linux; they carry a "wireless" or "phy80211"
// entry under /sys/class/net/<name>.
bool IsWireless(const char* name)
{
    // When neither entry can be read, the interface counts as wired.
    std::string base = std::string("/sys/class/net/") + name;
    struct stat info {};
    return ::stat((base + "/wireless").c_str(), &info) == 0 || ::stat((base + "/phy80211").c_str(), &info) == 0;
}

}  // namespace

int ListNetworkInterfaces(std::vector<NetworkInterfaceInfo>* out)
{
    if (!out)
        return -1;
    // Emptied before the system is asked, so a failure leaves no old entries behind.
    out->clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface has one entry for each of its addresses, and the AF_PACKET one carries the
        // hardware address. ifa_addr may be null.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        NetworkInterfaceInfo info;
        info.index = link->sll_ifindex;
        info.hardwareType = link->sll_hatype;
        info.wireless = entry->ifa_name && IsWireless(entry->ifa_name);
        // sll_halen can name more bytes than sll_addr has room for.
        std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
        info.address.assign(link->sll_addr, link->sll_addr + length);
        out->push_back(std::move(info));
    }
    ::freeifaddrs(list);
    return static_cast<int>(out->size());
}

// Takes the list by value because it sorts it. Bytes behind the last address are not written, so
// the caller must zero the buffer.
int PackEthernetAddresses(std::vector<NetworkInterfaceInfo> interfaces, unsigned char* out)
{
    if (!out)
        return 0;
    // Sorting by index keeps the packed bytes independent of the order in which the system lists
    // the interfaces.
    std::stable_sort(interfaces.begin(), interfaces.end(),
                     [](const NetworkInterfaceInfo& a, const NetworkInterfaceInfo& b) { return a.index < b.index; });
    int count = 0;
    std::size_t used = 0;
    for (const NetworkInterfaceInfo& info : interfaces) {
        if (info.hardwareType != ARPHRD_ETHER || info.wireless || info.address.empty())
            continue;
        // Of six-byte addresses, 21 fill 126 bytes; a 22nd would need 132 and is left out.
        if (used + info.address.size() > kAdapterBufferSize)
            continue;  // a shorter address behind it may still fit
        std::memcpy(out + used, info.address.data(), info.address.size());
        used += info.address.size();
        ++count;
    }
    return count;
}

int GetAdapterList(unsigned char* out)
{
    std::vector<NetworkInterfaceInfo> interfaces;
    if (ListNetworkInterfaces(&interfaces) < 0)
        return -1;
    return PackEthernetAddresses(std::move(interfaces), out);
}

std::string PlatformIniPath()
{
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectory(folder, sizeof folder);
    // A result as large as the buffer or larger is the size needed, not the length of a path that
    // was written.
    if (length == 0 || length >= sizeof folder)
        return {};
    return std::string(folder) + "\\mrgk.ini";
}

// The count only picks the branch: 0 and the -1 of a failed listing both lead to the ini file.
void MachineIdFromAdapters(const unsigned char* adapters, int count, char* out)
{
    if (!out)
        return;
    // TrimBlanks reads out even when there is no ini path, so it must hold a terminated text by
    // then.
    out[0] = '\0';
    if (adapters && count > 0) {
        std::string hex;
        // The whole buffer is encoded, not just the bytes in use, so unset bytes behind the
        // addresses would change the identifier. The text is then cut to fit, which leaves the
        // front of the buffer to decide it.
        HexEncode(adapters, kAdapterBufferSize, &hex);
        CopyText(out, kMachineIdSize, hex.c_str(), -1);
        return;
    }
    std::string ini = PlatformIniPath();
    if (!ini.empty())
        GetPrivateProfileString(kSection, "UniqueID", "", out, kMachineIdSize, ini.c_str());
    TrimBlanks(out);
    // Trimmed first, so a stored value of blanks alone is replaced too. Without an ini path the
    // new identifier cannot be kept.
    if (FillRandomIdIfEmpty(out) && !ini.empty())
        WritePrivateProfileString(kSection, "UniqueID", out, ini.c_str());
}

void GetMachineId(char* out)
{
    unsigned char adapters[kAdapterBufferSize] = {};
    int count = GetAdapterList(adapters);
    MachineIdFromAdapters(adapters, count, out);
}

std::string GetInstallPath()
{
    std::string ini = PlatformIniPath();
    if (ini.empty())
        return {};
    char path[MAX_PATH] = {};
    GetPrivateProfileString(kSection, "ExePath", "", path, sizeof path, ini.c_str());
    if (!path[0])
        return {};
    // The lobby is started from this path later: only an existing regular file.
    std::string native = platform::FindFileNoCase(platform::NativePath(path));
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // Returned as the ini file spells it; the native form serves the check alone.
    return path;
}

std::string GetInstallDir()
{
    std::string path = GetInstallPath();
    char dir[MAX_PATH] = {};
    GetPathParts(path.c_str(), kPathDrive | kPathDirectory, dir);
    return dir;
}
