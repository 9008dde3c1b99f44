/*
 * Runs the whole of run_setup against a fake platform that records each system call as a line of
 * text. The tests cover the steps before either flow starts: finding the local application data
 * folder, checking that the program paths fit, and picking install or uninstall from the command
 * line. Where a question is reached the scripted answer is no, so a run ends right there and its
 * call list stays short.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "setup.h"

namespace {
const unsigned char BYTES[] = {'M', 'Z', 0, 1};
const Payload PAYLOAD = {BYTES, sizeof BYTES};
const int NO = 7;
}  // namespace

TEST(Start, WithoutALocalApplicationDataFolderEndsWithCode1AndTouchesNothing) {
    for (const char* cmd : {"Instalar-Tramontilia.exe", "Desinstalar.exe /uninstall"}) {
        FakePlatform os;
        os.cmd = cmd;
        os.folders.erase(FOLDER_LOCAL_APPDATA);
        EXPECT_EQ(run_setup(os, PAYLOAD), 1);
        // Comparing the whole list also proves that no message box was shown.
        EXPECT_EQ(os.calls, std::vector<std::string>{"folder_path 0x1c"});
    }
}

// "\Tramontilia\Tramontilia.exe" and "\Desinstalar.exe" after it both add 28
// characters: a folder of 231 characters still fits in 259, one of 232 not.
TEST(Start, AFolderTooLongForTheProgramPathsEndsLikeAMissingOne) {
    struct Case {
        std::size_t appdata_length;
        int exit_code;
        std::size_t calls;
    };
    // Two calls mean the folder lookup and then the declined question; one call means setup
    // stopped after the lookup.
    const Case cases[] = {{231, 0, 2}, {232, 1, 1}, {247, 1, 1}, {248, 1, 1}, {259, 1, 1}};
    for (const Case& c : cases) {
        for (const char* cmd : {"Instalar-Tramontilia.exe", "Desinstalar.exe /uninstall"}) {
            FakePlatform os;
            os.cmd = cmd;
            // "C:\" is already 3 characters, so the filler makes up the rest of the wanted length.
            os.folders[FOLDER_LOCAL_APPDATA] = L"C:\\" + std::wstring(c.appdata_length - 3, L'p');
            os.answers = {NO};
            EXPECT_EQ(run_setup(os, PAYLOAD), c.exit_code) << c.appdata_length << " " << cmd;
            EXPECT_EQ(os.calls.size(), c.calls) << c.appdata_length << " " << cmd;
        }
    }
}

TEST(Start, TheCommandLineChoosesTheFlow) {
    struct Case {
        const char* cmd;
        const char* question;
    };
    const Case cases[] = {
        {"Instalar-Tramontilia.exe", "message_box Instalar Tramontília 0x24 Instalar o"},
        {"Desinstalar.exe /UNINSTALL", "message_box Instalar Tramontília 0x24 Instalar o"},
        {"Desinstalar.exe /uninstall", "message_box Desinstalar Tramontília 0x24 Desinstalar o"},
        {"Desinstalar.exe x/uninstallx", "message_box Desinstalar Tramontília 0x24 Desinstalar o"},
    };
    for (const Case& c : cases) {
        FakePlatform os;
        os.cmd = c.cmd;
        os.answers = {NO};
        EXPECT_EQ(run_setup(os, PAYLOAD), 0);
        // ASSERT ends the test here on a short list, which calls[1] below would read past.
        ASSERT_EQ(os.calls.size(), 2u) << c.cmd;
        // rfind from position 0 matches only at the start, so the rest of the question's wording
        // is left open.
        EXPECT_EQ(os.calls[1].rfind(c.question, 0), 0u) << c.cmd << ": " << os.calls[1];
    }
}
