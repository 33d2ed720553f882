// The short text that identifies a player's computer (from its Ethernet
// addresses, or a random one kept in the platform's ini file), and where the
// platform's lobby program is installed.
#pragma once
#include <string>
#include <vector>

constexpr int kAdapterBufferSize = 128;
constexpr int kMachineIdSize = 32;  // at most 31 characters and the zero

// Fills out (32 bytes) with the machine identifier.
void GetMachineId(char* out);

// Appends the hardware address of every Ethernet adapter, in interface order,
// to out (128 bytes), leaving out those that no longer fit; returns how many
// were appended, or -1 when the interfaces cannot be listed.
int GetAdapterList(unsigned char* out);

// The platform's install path ("ExePath" of section "SYSTEM" in "mrgk.ini" in
// the system folder) when it names an existing regular file; otherwise empty.
std::string GetInstallPath();
// Its drive and folder with the trailing separator; empty with the path.
std::string GetInstallDir();

// The steps behind the calls above, open for tests.
struct NetworkInterfaceInfo {
    int index = 0;               // interface order
    unsigned hardwareType = 0;   // ARPHRD_* (1 is Ethernet)
    bool wireless = false;       // reported as Ethernet but a radio
    std::vector<unsigned char> address;
};
// -1 when the system's interfaces cannot be read.
int ListNetworkInterfaces(std::vector<NetworkInterfaceInfo>* out);
int PackEthernetAddresses(std::vector<NetworkInterfaceInfo> interfaces, unsigned char* out);
// The identifier from a zero-filled adapter buffer holding count addresses;
// with none, the one stored in the ini file (made and stored when empty).
void MachineIdFromAdapters(const unsigned char* adapters, int count, char* out);
// "<system folder>\mrgk.ini"; empty when the system folder is unknown.
std::string PlatformIniPath();
