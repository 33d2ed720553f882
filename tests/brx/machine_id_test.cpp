/*
 * Follows a machine id from network interfaces to text. Interface records are filtered and packed
 * into a fixed buffer of 6-byte addresses, and the buffer with its count becomes a string of hex
 * digits; with no usable count the id comes from an ini file, where a new random one is stored if
 * need be. The install path is read from the same file and has to name a regular file. The ini
 * tests run in a fixture that first redirects the system folder to a directory of their own.
 */
#include "brx/machine_id.h"

#include <net/if_arp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/base/ini_file.h"
#include "platform/base/paths.h"

namespace {

NetworkInterfaceInfo Interface(int index, unsigned type, std::vector<unsigned char> address, bool wireless = false)
{
    NetworkInterfaceInfo info;
    info.index = index;
    info.hardwareType = type;
    info.wireless = wireless;
    info.address = std::move(address);
    return info;
}

const std::vector<unsigned char> kMacA = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const std::vector<unsigned char> kMacB = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

TEST(AdapterList, KeepsWiredEthernetInInterfaceOrder)
{
    std::vector<NetworkInterfaceInfo> interfaces = {
        Interface(3, ARPHRD_ETHER, kMacB),
        Interface(1, ARPHRD_LOOPBACK, {0, 0, 0, 0, 0, 0}),
        Interface(4, ARPHRD_ETHER, {1, 2, 3, 4, 5, 6}, true),  // a radio
        Interface(2, ARPHRD_ETHER, kMacA),
        Interface(5, ARPHRD_NONE, {}),
    };
    unsigned char out[kAdapterBufferSize] = {};
    // Only indexes 3 and 2 are wired Ethernet, and 2 comes first although it is listed later. Two
    // addresses fill 12 bytes; the rest of the buffer stays zero.
    ASSERT_EQ(PackEthernetAddresses(interfaces, out), 2);
    EXPECT_EQ(std::memcmp(out, kMacA.data(), 6), 0);
    EXPECT_EQ(std::memcmp(out + 6, kMacB.data(), 6), 0);
    for (int i = 12; i < kAdapterBufferSize; ++i)
        ASSERT_EQ(out[i], 0) << i;
}

TEST(AdapterList, LeavesOutWhatNoLongerFits)
{
    std::vector<NetworkInterfaceInfo> interfaces;
    for (int i = 0; i < 30; ++i)
        interfaces.push_back(Interface(i, ARPHRD_ETHER, std::vector<unsigned char>(6, static_cast<unsigned char>(i + 1))));
    unsigned char out[kAdapterBufferSize + 8] = {};
    // Thirty addresses need 180 bytes, but just 21 whole ones fit in 128. The marker bytes behind
    // the buffer show an overrun, and the zero at 126 shows that no part of the 22nd address was
    // written.
    std::memset(out + kAdapterBufferSize, 0xEE, 8);
    EXPECT_EQ(PackEthernetAddresses(interfaces, out), 21);  // 126 of 128 bytes
    EXPECT_EQ(out[125], 21);
    EXPECT_EQ(out[126], 0);
    EXPECT_EQ(out[kAdapterBufferSize], 0xEE);
}

TEST(AdapterList, SystemListAgreesWithTheInterfaces)
{
    unsigned char out[kAdapterBufferSize] = {};
    std::vector<NetworkInterfaceInfo> interfaces;
    ASSERT_GE(ListNetworkInterfaces(&interfaces), 0);
    unsigned char expected[kAdapterBufferSize] = {};
    // The interfaces of the test machine are unknown, so the call is compared with its two steps
    // done by hand.
    int count = PackEthernetAddresses(interfaces, expected);
    EXPECT_EQ(GetAdapterList(out), count);
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);
}

// A system folder of its own, holding the platform ini file.
struct PlatformIni : testing::Test {
    std::string folder;
    std::string ini;

    void SetUp() override
    {
        char cwd[MAX_PATH] = {};
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        folder = std::string(cwd) + "/system_" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0755);
        platform::SetSystemFolder(folder);
        ini = folder + "/mrgk.ini";
    }
    void TearDown() override
    {
        std::remove(ini.c_str());
        std::remove((folder + "/lobby.exe").c_str());
        ::rmdir((folder + "/sub").c_str());
        ::rmdir(folder.c_str());
        platform::SetSystemFolder("");
    }
    std::string Stored()
    {
        char value[64] = {};
        // The default tells a missing key from an empty one.
        GetPrivateProfileString("SYSTEM", "UniqueID", "<none>", value, sizeof value, ini.c_str());
        return value;
    }
    void WriteIni(const char* text) { std::ofstream(ini, std::ios::binary) << text; }
    static bool IsRandomId(const std::string& id)
    {
        return id.size() == 30 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    }
};

TEST_F(PlatformIni, AdapterAddressesMakeTheIdWithoutTouchingTheIni)
{
    WritePrivateProfileString("SYSTEM", "UniqueID", "stored", ini.c_str());
    struct Case {
        std::vector<unsigned char> bytes;
        int count;
        std::string want;
    };
    std::vector<unsigned char> two = kMacA;
    two.insert(two.end(), kMacB.begin(), kMacB.end());
    // Each byte gives two digits, leading zeros included, and zeros fill the id to 31 characters:
    // 12 + 19 for one address, 24 + 7 for two.
    const Case cases[] = {
        {kMacA, 1, "001a2b3c4d5e" + std::string(19, '0')},
        {two, 2, "001a2b3c4d5eaabbccddeeff" + std::string(7, '0')},
    };
    for (const Case& c : cases) {
        unsigned char adapters[kAdapterBufferSize] = {};
        std::memcpy(adapters, c.bytes.data(), c.bytes.size());
        char id[kMachineIdSize];
        // Filling with # exposes a missing terminator or a character left unwritten.
        std::memset(id, '#', sizeof id);
        MachineIdFromAdapters(adapters, c.count, id);
        EXPECT_EQ(std::string(id), c.want);
    }
    EXPECT_EQ(Stored(), "stored");
}

TEST_F(PlatformIni, StoredIdIsUsedTrimmed)
{
    WriteIni("[SYSTEM]\r\nUniqueID=  abc123  \r\n");
    char id[kMachineIdSize] = {};
    MachineIdFromAdapters(nullptr, 0, id);
    EXPECT_STREQ(id, "abc123");
}

TEST_F(PlatformIni, MissingOrBlankIdIsMadeAndStored)
{
    // A count of 0 and a failed query of -1 both lead to the ini file, where a value of spaces
    // counts as no id.
    for (int failedQuery : {0, -1}) {
        WriteIni("[SYSTEM]\r\nUniqueID=   \r\n");
        unsigned char adapters[kAdapterBufferSize] = {};
        char id[kMachineIdSize] = {};
        MachineIdFromAdapters(adapters, failedQuery, id);
        EXPECT_TRUE(IsRandomId(id)) << id;
        EXPECT_EQ(Stored(), id);

        // The next run reads it back.
        char again[kMachineIdSize] = {};
        MachineIdFromAdapters(adapters, 0, again);
        EXPECT_STREQ(again, id);
        std::remove(ini.c_str());
    }
}

TEST_F(PlatformIni, MachineIdOfThisComputerIsShortHex)
{
    char id[kMachineIdSize];
    std::memset(id, '#', sizeof id);
    GetMachineId(id);
    std::string text(id);
    // Adapter addresses give 31 digits and a random id has 30; which one appears depends on the
    // machine.
    EXPECT_GE(text.size(), 30u);
    EXPECT_LE(text.size(), 31u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
}

TEST_F(PlatformIni, InstallPathMustNameAnExistingRegularFile)
{
    EXPECT_EQ(GetInstallPath(), "");
    EXPECT_EQ(GetInstallDir(), "");

    ::mkdir((folder + "/sub").c_str(), 0755);
    std::ofstream(folder + "/lobby.exe") << "x";
    struct Case {
        std::string exePath;
        std::string path;
        std::string dir;
    };
    // The second case differs from the file on disk by a drive prefix, a backslash and upper case;
    // it must still be found, and comes back as it was written. The folder keeps its trailing
    // separator. A directory and a device exist but are not regular files.
    const Case cases[] = {
        {folder + "/lobby.exe", folder + "/lobby.exe", folder + "/"},
        {"C:" + folder + "\\LOBBY.EXE", "C:" + folder + "\\LOBBY.EXE", "C:" + folder + "\\"},
        {folder + "/missing.exe", "", ""},
        {folder + "/sub", "", ""},
        {"/dev/null", "", ""},
    };
    for (const Case& c : cases) {
        WritePrivateProfileString("SYSTEM", "ExePath", c.exePath.c_str(), ini.c_str());
        EXPECT_EQ(GetInstallPath(), c.path) << c.exePath;
        EXPECT_EQ(GetInstallDir(), c.dir) << c.exePath;
    }
}

}  // namespace
