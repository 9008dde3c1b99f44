/*
 * Runs the install flow from run_setup to the exit code against a scripted platform and compares
 * the recorded calls with expected lists, so a changed order or argument fails just as a missing
 * call does. The complete successful run is built once, up to the play-now question; several tests
 * derive their expectation from it by taking lines out or appending the launch. Paths and message
 * texts are spelled out here, so a change to them in the setup code needs the same change in this
 * file. Each run gets a fresh fake, so no answers or records carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "setup.h"
#include "tramo_version.h"

namespace {

// Win32 button codes. The flow compares only against 6, so 7 and 2 stand for two different ways of
// not agreeing.
const int YES = 6, NO = 7, CANCEL = 2;

// Must stay above the two paths below: these strings are built at start-up in the order they are
// defined, and both paths copy this one.
const std::string FOLDER = "C:\\Users\\Ana\\AppData\\Local\\Tramontilia";
const std::string HOST = FOLDER + "\\Tramontilia.exe";
const std::string UNINSTALLER = FOLDER + "\\Desinstalar.exe";
const std::string DESKTOP = "C:\\Users\\Ana\\Desktop";
const std::string PROGRAMS = "C:\\Users\\Ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
const std::string KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tramontilia";

// The hex number is the flags value: 0x24 is yes/no (0x04) with the question icon (0x20). The
// play-now box has 0x44, yes/no with the information icon (0x40), and the failure box 0x10, a
// plain OK with the error icon.
const std::string INSTALL_QUESTION =
    "message_box Instalar Tramontília 0x24 Instalar o Tramontília: Vale dos Ventos neste "
    "computador?\n\nNão precisa de senha de administrador. O jogo fica na sua pasta de usuário, "
    "com atalho na Área de Trabalho e no Menu Iniciar.";
const std::string PLAY_NOW =
    "message_box Instalar Tramontília 0x44 Tramontília instalado! 🎮\n\nQuer jogar agora?";
const std::string WRITE_FAILURE =
    "message_box Instalar Tramontília 0x10 Não consegui gravar o jogo. Feche o Tramontília se "
    "ele estiver aberto e tente de novo.";

// The host file appears twice because the link both starts it and takes icon 0 from it.
std::string shortcut(const std::string& dir) {
    return "save_shortcut " + dir + "\\Tramontília.lnk target=" + HOST + " dir=" + FOLDER +
           " icon=" + HOST + ",0 desc=Tramontília: Vale dos Ventos";
}

// The image shipped with version 1.5 has this size: 387 KiB rounded down.
std::vector<unsigned char> image(std::size_t size = 396288) {
    std::vector<unsigned char> bytes(size);
    // 31 is odd, so any 256 neighbouring bytes all differ; a dropped or shifted byte then shows up
    // when the written bytes are compared.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    return bytes;
}

// The payload only points into bytes, which must outlive the call. A temporary image() passed as
// the argument does, as it lives until the whole expression ends.
int install(FakePlatform& os, const std::vector<unsigned char>& bytes) {
    return run_setup(os, Payload{bytes.data(), std::uint32_t(bytes.size())});
}

// The last number is the size in bytes as UTF-16 with the terminator: the game name has 28
// characters, so 2 * (28 + 1) = 58. It can't be taken from size() there, because í takes two bytes
// in UTF-8. The paths are plain ASCII, so size() works for them. The 13 added for UninstallString
// is two quotes plus the 11 characters of " /uninstall".
std::vector<std::string> registry_values() {
    return {
        "reg_set_value 9 DisplayName REG_SZ \"Tramontília: Vale dos Ventos\" 58",
        // The build's version as players see it ("1.5", 8 bytes).
        std::string("reg_set_value 9 DisplayVersion REG_SZ \"") + TRAMO_VERSION_TEXT + "\" " +
            std::to_string(2 * sizeof TRAMO_VERSION_TEXT),
        "reg_set_value 9 Publisher REG_SZ \"Vurelio\" 16",
        "reg_set_value 9 InstallLocation REG_SZ \"" + FOLDER + "\" " +
            std::to_string(2 * FOLDER.size() + 2),
        "reg_set_value 9 UninstallString REG_SZ \"\"" + UNINSTALLER + "\" /uninstall\" " +
            std::to_string(2 * (UNINSTALLER.size() + 13) + 2),
        "reg_set_value 9 DisplayIcon REG_SZ \"" + HOST + "\" " + std::to_string(2 * HOST.size() + 2),
        "reg_set_value 9 EstimatedSize REG_DWORD 387 4",
        "reg_set_value 9 NoModify REG_DWORD 1 4",
        "reg_set_value 9 NoRepair REG_DWORD 1 4",
    };
}

// The whole install up to the play-now question, every step succeeding.
std::vector<std::string> full_install() {
    std::vector<std::string> calls = {
        "folder_path 0x1c",
        INSTALL_QUESTION,
        "create_directory " + FOLDER,
        "create_file " + HOST,
        "write_file 7 396288",
        "close_file 7",
        "own_path",
        "copy_file C:\\Downloads\\Instalar-Tramontilia.exe -> " + UNINSTALLER,
        "com_start",
        "folder_path 0x10",
        shortcut(DESKTOP),
        "folder_path 0x02",
        shortcut(PROGRAMS),
        "com_end",
        "reg_create_key " + KEY,
    };
    for (const std::string& v : registry_values()) calls.push_back(v);
    calls.push_back("reg_close_key 9");
    calls.push_back(PLAY_NOW);
    return calls;
}

// Takes out the first match of each line in gone and works on its own copy of calls. Each of those
// lines must be present, since erase needs a real position and not end().
std::vector<std::string> without(std::vector<std::string> calls, const std::vector<std::string>& gone) {
    for (const std::string& g : gone) calls.erase(std::find(calls.begin(), calls.end(), g));
    return calls;
}

}  // namespace

TEST(Install, WritesTheImageTheUninstallerShortcutsAndKeyThenAsksToPlay) {
    FakePlatform os;
    // Answers are used up in order: the first goes to the install question, the second to the
    // play-now question.
    os.answers = {YES, NO};
    auto bytes = image();
    EXPECT_EQ(install(os, bytes), 0);
    EXPECT_EQ(os.calls, full_install());
    // The recorded write_file line shows only a byte count, so the content is compared separately.
    EXPECT_EQ(os.written, bytes);
}

TEST(Install, PlayNowStartsTheHostInTheInstallFolder) {
    FakePlatform os;
    os.answers = {YES, YES};
    EXPECT_EQ(install(os, image()), 0);
    auto expected = full_install();
    expected.push_back("shell_open " + HOST + " params=(null) dir=" + FOLDER + " show=1");
    EXPECT_EQ(os.calls, expected);
}

TEST(Install, OnlyYesToTheInstallQuestionTouchesAnything) {
    // 0 is what the Win32 message box returns when it can't be shown, and it must count as a
    // refusal too.
    for (int answer : {NO, CANCEL, 0}) {
        FakePlatform os;
        os.answers = {answer};
        EXPECT_EQ(install(os, image()), 0);
        EXPECT_EQ(os.calls, (std::vector<std::string>{"folder_path 0x1c", INSTALL_QUESTION}));
    }
}

TEST(Install, AHostFileThatCannotBeWrittenShowsTheFailureAndEndsWithCode1) {
    struct Case {
        const char* name;
        const char* failing;
        std::int64_t short_by;
        std::vector<std::string> tail;
    };
    // A write succeeds only if the call reports success and the count equals the image size. With
    // short_by 1 the call succeeds but reports 396287 of 396288 bytes, which must fail. The file
    // is closed after a bad write, whereas a failed create leaves no handle to close.
    const Case cases[] = {
        {"not created", "create_file", 0, {"create_file " + HOST}},
        {"write fails", "write_file", 0, {"create_file " + HOST, "write_file 7 396288", "close_file 7"}},
        {"short write", "", 1, {"create_file " + HOST, "write_file 7 396288", "close_file 7"}},
        {"nothing written", "", 396288, {"create_file " + HOST, "write_file 7 396288", "close_file 7"}},
    };
    for (const Case& c : cases) {
        FakePlatform os;
        os.answers = {YES};
        if (*c.failing) os.failing.insert(c.failing);
        os.short_by = c.short_by;
        EXPECT_EQ(install(os, image()), 1) << c.name;
        std::vector<std::string> expected = {"folder_path 0x1c", INSTALL_QUESTION,
                                             "create_directory " + FOLDER};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        expected.push_back(WRITE_FAILURE);
        EXPECT_EQ(os.calls, expected) << c.name;
    }
}

TEST(Install, AKeyThatCannotBeCreatedGetsNoValuesAndTheInstallGoesOn) {
    FakePlatform os;
    os.answers = {YES, YES};
    os.failing.insert("reg_create_key");
    EXPECT_EQ(install(os, image()), 0);
    auto expected = without(full_install(), registry_values());
    // Without a key there is no handle, so the close has to disappear along with the values.
    expected = without(expected, {"reg_close_key 9"});
    expected.push_back("shell_open " + HOST + " params=(null) dir=" + FOLDER + " show=1");
    EXPECT_EQ(os.calls, expected);
}

TEST(Install, EveryOtherFailureIsIgnored) {
    // Each failing call leaves the rest of the flow as it was.
    struct Case {
        const char* failing;
        std::vector<std::string> gone;
    };
    // An empty gone list means the failing call is still recorded and nothing after it is dropped:
    // both shortcuts are attempted and all nine values are tried. A failing own_path gives no
    // source to copy from, so the copy goes too.
    const Case cases[] = {
        {"create_directory", {}},
        {"copy_file", {}},
        {"own_path", {"copy_file C:\\Downloads\\Instalar-Tramontilia.exe -> " + UNINSTALLER}},
        {"com_start", {"com_end"}},  // only a started COM is ended
        {"save_shortcut", {}},
        {"reg_set_value", {}},
        {"shell_open", {}},
    };
    for (const Case& c : cases) {
        FakePlatform os;
        os.answers = {YES, YES};
        os.failing.insert(c.failing);
        EXPECT_EQ(install(os, image()), 0) << c.failing;
        auto expected = without(full_install(), c.gone);
        expected.push_back("shell_open " + HOST + " params=(null) dir=" + FOLDER + " show=1");
        EXPECT_EQ(os.calls, expected) << c.failing;
    }
}

TEST(Install, AMissingShellFolderSkipsOnlyItsShortcut) {
    for (int folder : {FOLDER_DESKTOP, FOLDER_PROGRAMS}) {
        FakePlatform os;
        os.answers = {YES, NO};
        os.folders.erase(folder);
        EXPECT_EQ(install(os, image()), 0);
        // The folder lookup itself stays in the list; only the save that would have followed it is
        // missing.
        EXPECT_EQ(os.calls, without(full_install(), {shortcut(folder == FOLDER_DESKTOP ? DESKTOP : PROGRAMS)}));
    }
}

TEST(Install, AnOwnPathCutShortIsNotCopied) {
    FakePlatform os;
    os.answers = {YES, NO};
    os.self = L"C:\\" + std::wstring(300, L'd') + L"\\Instalar-Tramontilia.exe";
    // 260 is the first length copy_self refuses, because a complete path has at most 259
    // characters before its terminator.
    os.own_path_result = PATH_CHARS;  // what GetModuleFileNameW returns when it truncates
    EXPECT_EQ(install(os, image()), 0);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    for (const std::string& call : os.calls) EXPECT_EQ(call.rfind("copy_file", 0), std::string::npos);
}

TEST(Install, EstimatedSizeIsTheImageSizeInKibRoundedDown) {
    // 397311 is one byte short of 388 * 1024, so it still gives 387; 1023 gives 0 in the same way.
    const std::pair<std::size_t, unsigned> cases[] = {{1023, 0}, {1024, 1}, {396288, 387}, {397311, 387}};
    for (auto c : cases) {
        FakePlatform os;
        os.answers = {YES, NO};
        EXPECT_EQ(install(os, image(c.first)), 0);
        auto it = std::find_if(os.calls.begin(), os.calls.end(), [](const std::string& s) {
            return s.rfind("reg_set_value 9 EstimatedSize", 0) == 0;
        });
        ASSERT_NE(it, os.calls.end());
        EXPECT_EQ(*it, "reg_set_value 9 EstimatedSize REG_DWORD " + std::to_string(c.second) + " 4");
    }
}

// The longest usable folder: a 259-character uninstaller path.
TEST(Install, LongestPathsGiveTheFullUninstallStringAndSkipAShortcutTooLongToName) {
    FakePlatform os;
    os.answers = {YES, NO};
    // 3 + 228 = 231 characters, then 12 for "\Tramontilia" and 16 for "\Desinstalar.exe" make 259.
    // One more and compose would fail, ending run_setup with code 1 before any question.
    std::wstring appdata = L"C:\\" + std::wstring(228, L'p');
    os.folders[FOLDER_LOCAL_APPDATA] = appdata;
    os.folders[FOLDER_DESKTOP] = L"C:\\" + std::wstring(240, L'd');  // + "\Tramontília.lnk" = 259
    os.folders[FOLDER_PROGRAMS] = L"C:\\" + std::wstring(241, L's');  // 260: cannot be named
    EXPECT_EQ(install(os, image()), 0);

    std::string uninstaller = utf8(appdata) + "\\Tramontilia\\Desinstalar.exe";
    ASSERT_EQ(uninstaller.size(), 259u);
    // 259 + 13 = 272 characters, 273 with the terminator, which fits the 276 that
    // register_uninstall reserves.
    std::string uninstall_string = "\"" + uninstaller + "\" /uninstall";
    EXPECT_NE(std::find(os.calls.begin(), os.calls.end(),
                        "reg_set_value 9 UninstallString REG_SZ \"" + uninstall_string + "\" " +
                            std::to_string(2 * uninstall_string.size() + 2)),
              os.calls.end());

    int shortcuts = 0;
    for (const std::string& call : os.calls) {
        if (call.rfind("save_shortcut", 0) != 0) continue;
        ++shortcuts;
        // The d's identify the desktop link, the one whose path still fits.
        EXPECT_EQ(call.rfind("save_shortcut C:\\ddd", 0), 0u) << call;
    }
    EXPECT_EQ(shortcuts, 1);
    // Reaching the last question shows that the skipped shortcut did not stop the flow.
    EXPECT_EQ(os.calls.back(), PLAY_NOW);
}
