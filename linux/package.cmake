# The Debian package (`cpack -G DEB` in a native build): the files of the
# Linux install under /usr, with Depends worked out from the host's shared
# libraries. tools/release.sh makes it; SOURCE_DATE_EPOCH fixes its times.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tramontilia)
set(CPACK_PACKAGE_VENDOR Vurelio)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The host asks xdg-open to show the game; without it the player opens the
# printed address by hand.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(TRAMO_MAINTAINER "Vurelio <jogo@tramontilia.invalid>" CACHE STRING
    "The .deb's Maintainer field: a name and an address in angle brackets")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRAMO_MAINTAINER}")
# Players read it in their package manager, so it speaks their language;
# lines of at most 80 characters, a lone "." between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "jogo de construir com blocos em 3D, no navegador")
set(CPACK_PACKAGE_DESCRIPTION [=[Tramontília: Vale dos Ventos é um jogo de construir e sobreviver num vale
de blocos em 3D, todo em português do Brasil. Corte árvores, cave minérios,
construa sua casa, coma, beba e durma; crie ferramentas, cumpra nove missões
e ache o instrumento que brilha perto da casinha. Tem quatro modos de jogo,
três níveis de gráficos, catorze mods (e um construtor para os seus) e salas
online para jogar com amigos.
.
Um pequeno programa serve o jogo em http://127.0.0.1:17890/ e abre o
navegador nesse endereço. O jogo não precisa de internet; só as salas online
usam a rede.]=])
# Folders get the same modes whatever the umask of whoever packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/deb-docs.cmake")
include(CPack)
