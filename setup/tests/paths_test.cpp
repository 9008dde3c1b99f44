/*
 * Checks the two text helpers that setup relies on for its paths and for choosing a flow. compose
 * joins pieces into a caller's fixed array, so its tests probe the exact size limit and the order
 * of the pieces. asks_uninstall is fed whole command lines, program name included, and must look
 * only at what follows that name.
 */
#include <gtest/gtest.h>

#include <string>

#include "paths.h"

TEST(Compose, AResultOf259CharactersFitsAndOneMoreLeavesTheBufferEmpty) {
    wchar_t out[260];
    std::wstring head(250, L'a');
    EXPECT_TRUE(compose(out, {head.c_str(), L"\\", L"12345678"}));
    EXPECT_EQ(std::wstring(out), head + L"\\12345678");
    // 250 + 1 + 9 is 260 characters, leaving no room for the terminator. The buffer still holds
    // the previous result, so the empty text below proves that a failure clears it.
    EXPECT_FALSE(compose(out, {head.c_str(), L"\\", L"123456789"}));
    EXPECT_EQ(std::wstring(out), L"");
}

TEST(Compose, JoinsThePartsInOrder) {
    wchar_t out[32];
    EXPECT_TRUE(compose(out, {L"\"", L"C:\\x", L"\" /uninstall"}));
    EXPECT_EQ(std::wstring(out), L"\"C:\\x\" /uninstall");
}

TEST(CommandLine, UninstallIsACaseSensitiveSubstringOfTheArgumentsOnly) {
    struct Case {
        const char* command_line;
        bool uninstall;
    };
    const Case cases[] = {
        {"Instalar-Tramontilia.exe", false},
        {"", false},
        {"Desinstalar.exe /uninstall", true},
        {"\"C:\\Users\\Ana\\AppData\\Local\\Tramontilia\\Desinstalar.exe\" /uninstall", true},
        {"Desinstalar.exe \t  /uninstall", true},
        {"Desinstalar.exe --x/uninstallagora", true},  // inside a longer word
        {"Desinstalar.exe a b /uninstall c", true},
        {"Desinstalar.exe /UNINSTALL", false},
        {"Desinstalar.exe /Uninstall", false},
        {"Desinstalar.exe /uninstal", false},
        // The program name itself never counts, quoted or not.
        {"\"C:\\a /uninstall\\Instalar-Tramontilia.exe\"", false},
        {"\"C:\\a /uninstall\\Instalar-Tramontilia.exe\" /uninstall", true},
        {"C:/uninstall/Instalar-Tramontilia.exe", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asks_uninstall(c.command_line), c.uninstall) << c.command_line;
    }
}
