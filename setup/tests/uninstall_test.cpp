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
const std::string HOST = FOLDER + "\\Tramontilia.exe";
const std::string UNINSTALLER = FOLDER + "\\Desinstalar.exe";
const std::string KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tramontilia";

const std::string QUESTION =
    "message_box Desinstalar Tramontília 0x24 Desinstalar o Tramontília: Vale dos Ventos?";
const std::string GOODBYE =
    "message_box Desinstalar Tramontília 0x40 Tramontília desinstalado. Até mais! 👋";
const std::string REMOVAL =
    "shell_open cmd.exe params=/v:off /c ping -n 3 127.0.0.1 >nul & del /q "
    "\"%TRAMO_DESINSTALADOR%\" & rmdir \"%TRAMO_PASTA%\" dir=(null) show=0";

std::vector<std::string> full_uninstall(const std::string& folder = FOLDER) {
    return {
        "folder_path 0x1c",
        QUESTION,
        "folder_path 0x10",
        "delete_file C:\\Users\\Ana\\Desktop\\Tramontília.lnk",
        "folder_path 0x02",
        "delete_file C:\\Users\\Ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tramontília.lnk",
        "reg_delete_key " + KEY,
        "delete_file " + folder + "\\Tramontilia.exe",
        GOODBYE,
        "set_environment TRAMO_DESINSTALADOR=" + folder + "\\Desinstalar.exe",
        "set_environment TRAMO_PASTA=" + folder,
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
    expected.erase(expected.begin() + 3);  // the Desktop link
    EXPECT_EQ(os.calls, expected);
}

TEST(Uninstall, WithoutItsPathsInTheEnvironmentTheShellIsNotStarted) {
    FakePlatform os;
    os.answers = {YES};
    os.failing.insert("set_environment");
    EXPECT_EQ(uninstall(os), 0);
    EXPECT_EQ(os.calls.back(), "set_environment TRAMO_DESINSTALADOR=" + UNINSTALLER);
}

// Characters that cmd.exe would act on in its command text (%var%
// expansion, !var!, & | < > ^ ( )) stay out of it: the command is the same
// for every folder and the paths travel verbatim in the environment.
TEST(Uninstall, TheRemovalCommandNeverCarriesThePaths) {
    const std::wstring profiles[] = {
        L"C:\\Users\\Ana %USERNAME% & del C:\\x ^ (1) | <2> !PATH!\\AppData\\Local",
        L"C:\\" + std::wstring(228, L'p'),  // uninstaller path of 259 characters
    };
    for (const std::wstring& appdata : profiles) {
        FakePlatform os;
        os.answers = {YES};
        os.folders[FOLDER_LOCAL_APPDATA] = appdata;
        EXPECT_EQ(uninstall(os), 0);
        std::string folder = utf8(appdata) + "\\Tramontilia";
        EXPECT_EQ(os.calls, full_uninstall(folder));
        EXPECT_EQ(os.environment["TRAMO_DESINSTALADOR"], folder + "\\Desinstalar.exe");
        EXPECT_EQ(os.environment["TRAMO_PASTA"], folder);
    }
}

TEST(Uninstall, NothingInstalledStillShowsBothBoxes) {
    FakePlatform os;
    os.answers = {YES};
    os.failing = {"delete_file", "reg_delete_key"};
    EXPECT_EQ(uninstall(os), 0);
    EXPECT_EQ(std::count(os.calls.begin(), os.calls.end(), QUESTION), 1);
    EXPECT_EQ(std::count(os.calls.begin(), os.calls.end(), GOODBYE), 1);
}
