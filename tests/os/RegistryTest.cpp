/*
 * Tests the RegKey handle API and the free functions RegSubKeys, RegKeyExists and
 * RegDeleteKeyTree. They keep the registry as .reg text in registry.reg in the TestMachine's
 * machine directory and report results as Windows-style kERROR_* codes. Writes go to that file, so
 * handles in the same process, or in forked children, see one another's changes. A file that does
 * not parse makes calls fail with kERROR_BADDB and keeps its bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "os/Files.h"
#include "os/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

// The startup Run key, used as a realistic deep path.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class RegistryTest : public ::testing::Test {
  protected:
    // The file in which the registry is kept.
    std::string registryFile() const { return machine.machineDir() + "/registry.reg"; }

    tarvik::testing::TestMachine machine;
};

TEST_F(RegistryTest, RunValuePaddedTo260BytesComesBackByteExact) {
    std::string command = machine.workDir() + "/Tarvik.exe /sysb";
    std::vector<uint8_t> stored(command.begin(), command.end());
    // Padded to 260 bytes with NULs; all 260 must come back, not just the text up to the first
    // NUL.
    stored.resize(260, 0);

    RegKey key;
    ASSERT_EQ(key.create(RegRoot::LocalMachine, kRunKey), kERROR_SUCCESS);
    ASSERT_EQ(key.setValue("Tarvik", kREG_SZ, stored.data(), stored.size()), kERROR_SUCCESS);
    key.close();

    std::string text = ReadText(registryFile());
    // rfind with position 0 returns 0 only when the text starts with the header.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << text;
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]"),
              std::string::npos);

    RegKey again;
    ASSERT_EQ(again.open(RegRoot::LocalMachine, kRunKey), kERROR_SUCCESS);
    std::optional<RegValue> value = again.queryValue("Tarvik");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, kREG_SZ);
    EXPECT_EQ(value->data, stored);
}

TEST_F(RegistryTest, KeysAndValuesCompareIgnoringCase) {
    RegKey key;
    ASSERT_EQ(key.create(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\flash"),
              kERROR_SUCCESS);
    ASSERT_EQ(key.setDword("Type", 1), kERROR_SUCCESS);
    // "TYPE" overwrites "Type" instead of adding a second value, and the first spelling of the
    // name is kept.
    ASSERT_EQ(key.setDword("TYPE", 2), kERROR_SUCCESS);

    RegKey other;
    ASSERT_EQ(other.open(RegRoot::LocalMachine, "system\\currentcontrolset\\services\\FLASH"),
              kERROR_SUCCESS);
    EXPECT_EQ(other.valueNames(), std::vector<std::string>{"Type"});
    std::optional<RegValue> type = other.queryValue("type");
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(type->type, kREG_DWORD);
    EXPECT_EQ(type->data, (std::vector<uint8_t>{2, 0, 0, 0}));
    // Subkey names come back as stored, whatever case the query path uses.
    EXPECT_EQ(RegSubKeys(RegRoot::LocalMachine, "System\\CurrentControlSet\\Services"),
              std::vector<std::string>{"flash"});
}

TEST_F(RegistryTest, RootsKeepTheirOwnKeys) {
    RegKey machineKey, userKey;
    ASSERT_EQ(machineKey.create(RegRoot::LocalMachine, "Software\\Tarvik"), kERROR_SUCCESS);
    ASSERT_EQ(machineKey.setString("Where", "machine"), kERROR_SUCCESS);
    // Each root is its own tree, so a machine key is not visible under the current user.
    EXPECT_FALSE(RegKeyExists(RegRoot::CurrentUser, "Software\\Tarvik"));
    ASSERT_EQ(userKey.create(RegRoot::CurrentUser, "Software\\Tarvik"), kERROR_SUCCESS);
    EXPECT_FALSE(userKey.queryValue("Where").has_value());
}

TEST_F(RegistryTest, MissingKeysAndValuesAndClosedHandles) {
    RegKey key;
    EXPECT_EQ(key.open(RegRoot::LocalMachine, "Software\\Nothing"), kERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.isOpen());
    // A handle whose open failed reports kERROR_INVALID_HANDLE for changes and no value for
    // queries.
    EXPECT_EQ(key.setString("x", "y"), kERROR_INVALID_HANDLE);
    EXPECT_EQ(key.deleteValue("x"), kERROR_INVALID_HANDLE);
    EXPECT_FALSE(key.queryValue("x").has_value());

    ASSERT_EQ(key.create(RegRoot::LocalMachine, "Software\\Something"), kERROR_SUCCESS);
    // On an open key a missing value gives kERROR_FILE_NOT_FOUND; the root itself, the empty path,
    // always exists and cannot be deleted.
    EXPECT_EQ(key.deleteValue("x"), kERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyTree(RegRoot::LocalMachine, "Software\\Nothing"), kERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyTree(RegRoot::LocalMachine, ""), kERROR_ACCESS_DENIED);
    EXPECT_TRUE(RegKeyExists(RegRoot::LocalMachine, ""));
}

TEST_F(RegistryTest, DeletingValuesAndTrees) {
    RegKey key;
    ASSERT_EQ(key.create(RegRoot::LocalMachine, kRunKey), kERROR_SUCCESS);
    ASSERT_EQ(key.setString("Tarvik", "a"), kERROR_SUCCESS);
    ASSERT_EQ(key.setString("Other", "b"), kERROR_SUCCESS);
    // Deleting a value matches its name ignoring case.
    ASSERT_EQ(key.deleteValue("tarvik"), kERROR_SUCCESS);
    EXPECT_EQ(key.valueNames(), std::vector<std::string>{"Other"});

    RegKey sub;
    ASSERT_EQ(sub.create(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\Deep\\Deeper"),
              kERROR_SUCCESS);
    // The whole Windows subtree goes, including Run and Deep\Deeper, while its parent Microsoft
    // stays.
    ASSERT_EQ(RegDeleteKeyTree(RegRoot::LocalMachine, "Software\\Microsoft\\Windows"),
              kERROR_SUCCESS);
    EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, kRunKey));
    EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\Deep"));
    EXPECT_TRUE(RegKeyExists(RegRoot::LocalMachine, "Software\\Microsoft"));

    // The open handle now points at a deleted key.
    EXPECT_EQ(key.setString("Tarvik", "c"), kERROR_KEY_DELETED);
    // A write through a handle to a deleted key fails and does not bring the key back.
    EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, kRunKey));
}

TEST_F(RegistryTest, TwoHandlesSeeEachOthersWrites) {
    RegKey writer, reader;
    ASSERT_EQ(writer.create(RegRoot::LocalMachine, "Software\\Shared"), kERROR_SUCCESS);
    ASSERT_EQ(reader.open(RegRoot::LocalMachine, "Software\\Shared"), kERROR_SUCCESS);
    ASSERT_EQ(writer.setDword("Counter", 7), kERROR_SUCCESS);
    ASSERT_TRUE(reader.queryValue("Counter").has_value());
    EXPECT_EQ(reader.queryValue("Counter")->data, (std::vector<uint8_t>{7, 0, 0, 0}));
    ASSERT_EQ(reader.deleteValue("Counter"), kERROR_SUCCESS);
    // A delete through one handle is seen by the other at once.
    EXPECT_FALSE(writer.queryValue("Counter").has_value());
}

// Three forked children each write 25 values through their own handles; if one write replaced the
// file from a stale copy, values would be lost and the count would fall below 75.
TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNoValue) {
    constexpr int kChildren = 3;
    constexpr int kValuesEach = 25;
    RegKey key;
    ASSERT_EQ(key.create(RegRoot::LocalMachine, "Software\\Busy"), kERROR_SUCCESS);
    std::vector<tarvik::testing::ChildProcess> children(kChildren);
    for (int child = 0; child < kChildren; ++child) {
        // The child index is captured by value, so names such as v1_7 are unique across children.
        ASSERT_TRUE(children[child].startFunction([child] {
            RegKey own;
            if (own.open(RegRoot::LocalMachine, "Software\\Busy") != kERROR_SUCCESS) return 1;
            for (int i = 0; i < kValuesEach; ++i) {
                std::string name = "v" + std::to_string(child) + "_" + std::to_string(i);
                if (own.setDword(name, static_cast<uint32_t>(i)) != kERROR_SUCCESS) return 2;
            }
            return 0;
        }));
    }
    // Exit 0 means all 25 writes succeeded; 1 means the open failed, 2 a write.
    for (auto& child : children) EXPECT_EQ(child.waitForExit(60000), 0);
    EXPECT_EQ(key.valueNames().size(), static_cast<size_t>(kChildren * kValuesEach));
}

TEST_F(RegistryTest, AFileThatIsNotARegistryIsNeitherReadNorOverwritten) {
    const std::string garbage = "this is not a registry\n";
    ASSERT_TRUE(WriteFileAtomically(
        registryFile(), reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()));
    RegKey key;
    // Both create and open report kERROR_BADDB, and the garbage file keeps its bytes.
    EXPECT_EQ(key.create(RegRoot::LocalMachine, "Software\\X"), kERROR_BADDB);
    EXPECT_EQ(key.open(RegRoot::LocalMachine, ""), kERROR_BADDB);
    EXPECT_EQ(ReadText(registryFile()), garbage);
}

}  // namespace
}  // namespace platform
