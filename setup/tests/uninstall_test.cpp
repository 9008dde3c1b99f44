/*
 * Drives the uninstall flow through run_setup on a fake platform and compares the recorded calls
 * with an expected list, order included. full_uninstall builds the list for a complete run, and
 * most tests start from it and take out the calls that a given failure or folder should suppress.
 * A test sets the answers, folders and failing calls first, then calls uninstall, which supplies
 * the command line and runs setup once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "setup.h"

namespace {

const int YES = 6, NO = 7;
const unsigned char BYTES[] = {'M', 'Z'};
const Payload PAYLOAD = {BYTES, sizeof BYTES};

const std::string FOLDER = "C:\\Users\\Ana\\AppData\\Local\\Tramontilia";
const std::string UNINSTALLER = FOLDER + "\\Desinstalar.exe";
const std::string KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tramontilia";

// Recorded boxes read caption, flags, text. 0x24 is the yes/no box with the question icon.
const std::string QUESTION =
    "message_box Desinstalar Tramontília 0x24 Desinstalar o Tramontília: Vale dos Ventos?";
const std::string GOODBYE =
    "message_box Desinstalar Tramontília 0x40 Tramontília desinstalado. Até mais! 👋";
// Written out again instead of shared with the program, so a change to the command there has to be
// repeated here.
const std::string REMOVAL_COMMAND =
    "/d /c ping -n 3 127.0.0.1 >nul & del /q Tramontilia\\Desinstalar.exe & rmdir Tramontilia";

// The null dir is what makes the shell inherit the working folder set just before it.
const std::string REMOVAL = "shell_open cmd.exe params=" + REMOVAL_COMMAND + " dir=(null) show=0";

// Only the host file and the working folder follow appdata; the shortcut folders are looked up
// separately and keep their defaults. GOODBYE comes before the shell starts because the box waits
// for the user, which would use up the command's short delay.
std::vector<std::string> full_uninstall(const std::string& appdata = "C:\\Users\\Ana\\AppData\\Local") {
    return {
        "folder_path 0x1c",
        QUESTION,
        "folder_path 0x10",
        "delete_file C:\\Users\\Ana\\Desktop\\Tramontília.lnk",
        "folder_path 0x02",
        "delete_file C:\\Users\\Ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tramontília.lnk",
        "reg_delete_key " + KEY,
        "delete_file " + appdata + "\\Tramontilia\\Tramontilia.exe",
        GOODBYE,
        "set_current_directory " + appdata,
        REMOVAL,
    };
}

int uninstall(FakePlatform& os) {
    os.cmd = "\"" + UNINSTALLER + "\" /uninstall";
    return run_setup(os, PAYLOAD);
}

}  // namespace

TEST(Uninstall, RemovesShortcutsKeyAndHostThenLeavesTheRestToAHiddenShell) {
    FakePlatform os;
    os.answers = {YES};
    EXPECT_EQ(uninstall(os), 0);
    EXPECT_EQ(os.calls, full_uninstall());
}

TEST(Uninstall, DecliningTouchesNothing) {
    FakePlatform os;
    os.answers = {NO};
    EXPECT_EQ(uninstall(os), 0);
    EXPECT_EQ(os.calls, (std::vector<std::string>{"folder_path 0x1c", QUESTION}));
}

TEST(Uninstall, FailedDeletionsAndLaunchAreIgnored) {
    // set_current_directory is not in this list: its failure does change the calls, as a later
    // test shows.
    for (const char* failing : {"delete_file", "reg_delete_key", "shell_open"}) {
        FakePlatform os;
        os.answers = {YES};
        os.failing.insert(failing);
        EXPECT_EQ(uninstall(os), 0) << failing;
        EXPECT_EQ(os.calls, full_uninstall()) << failing;
    }
}

TEST(Uninstall, AMissingShellFolderSkipsOnlyItsShortcut) {
    FakePlatform os;
    os.answers = {YES};
    os.folders.erase(FOLDER_DESKTOP);
    EXPECT_EQ(uninstall(os), 0);
    auto expected = full_uninstall();
    // Index 2, the folder lookup, stays because it is still attempted; only the deletion at index
    // 3 drops out.
    expected.erase(expected.begin() + 3);  // the Desktop link
    EXPECT_EQ(os.calls, expected);
}

// Characters that cmd.exe would act on in its command text (%var%
// expansion, !var!, & | < > ^ ( )) never reach it: the command is the same
// for every folder, which the shell inherits as its working folder.
TEST(Uninstall, TheRemovalCommandNeverCarriesAPath) {
    // The second folder is 3 + 228 = 231 characters, and "\Tramontilia\Desinstalar.exe" adds 28 to
    // reach 259.
    const std::wstring folders[] = {
        L"C:\\Users\\Ana %USERNAME% & del C:\\x ^ (1) | <2> !PATH!\\AppData\\Local",
        L"C:\\" + std::wstring(228, L'p'),  // uninstaller path of 259 characters
    };
    for (const std::wstring& appdata : folders) {
        FakePlatform os;
        os.answers = {YES};
        os.folders[FOLDER_LOCAL_APPDATA] = appdata;
        EXPECT_EQ(uninstall(os), 0);
        EXPECT_EQ(os.calls, full_uninstall(utf8(appdata)));
    }
}

// There cmd.exe would run in the Windows folder, where the relative names
// mean other files.
TEST(Uninstall, UnderANetworkFolderTheShellIsNotStarted) {
    FakePlatform os;
    os.answers = {YES};
    os.folders[FOLDER_LOCAL_APPDATA] = L"\\\\servidor\\ana\\Local";
    EXPECT_EQ(uninstall(os), 0);
    auto expected = full_uninstall("\\\\servidor\\ana\\Local");
    // Drops both the working folder change and the launch, since the check for a leading double
    // backslash returns before either.
    expected.resize(expected.size() - 2);
    EXPECT_EQ(os.calls, expected);
}

TEST(Uninstall, WithoutItsWorkingFolderTheShellIsNotStarted) {
    FakePlatform os;
    os.answers = {YES};
    os.failing.insert("set_current_directory");
    EXPECT_EQ(uninstall(os), 0);
    auto expected = full_uninstall();
    // Only the launch goes: the failed folder change was attempted and so is still recorded.
    expected.pop_back();
    EXPECT_EQ(os.calls, expected);
}

TEST(Uninstall, NothingInstalledStillShowsBothBoxes) {
    FakePlatform os;
    os.answers = {YES};
    os.failing = {"delete_file", "reg_delete_key"};
    EXPECT_EQ(uninstall(os), 0);
    // Counting each box once leaves the order and the other calls to the tests above.
    EXPECT_EQ(std::count(os.calls.begin(), os.calls.end(), QUESTION), 1);
    EXPECT_EQ(std::count(os.calls.begin(), os.calls.end(), GOODBYE), 1);
}
