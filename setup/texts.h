// Names, message box texts and the uninstall key shared by both flows.
#pragma once

const wchar_t GAME_NAME[] = L"Tramontília: Vale dos Ventos";
// Uninstall finds shortcuts by this name alone, so after a rename it would miss links created
// under the old one.
const wchar_t SHORTCUT_NAME[] = L"Tramontília.lnk";
// The uninstall test spells this key out again, so both must change together.
const wchar_t UNINSTALL_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tramontilia";

const wchar_t INSTALL_CAPTION[] = L"Instalar Tramontília";
const wchar_t INSTALL_QUESTION[] =
    L"Instalar o Tramontília: Vale dos Ventos neste computador?\n\n"
    L"Não precisa de senha de administrador. O jogo fica na sua pasta de usuário, "
    L"com atalho na Área de Trabalho e no Menu Iniciar.";
const wchar_t PLAY_NOW_QUESTION[] = L"Tramontília instalado! 🎮\n\nQuer jogar agora?";
const wchar_t WRITE_FAILURE[] =
    L"Não consegui gravar o jogo. Feche o Tramontília se ele estiver aberto e tente de novo.";

const wchar_t UNINSTALL_CAPTION[] = L"Desinstalar Tramontília";
const wchar_t UNINSTALL_QUESTION[] = L"Desinstalar o Tramontília: Vale dos Ventos?";
// Shown whatever the deletions returned, and before the uninstaller and its folder are removed.
const wchar_t GOODBYE[] = L"Tramontília desinstalado. Até mais! 👋";
