# Run by `cmake --install`: writes the desktop entry with the host's full
# path under the prefix of this install and installs it (file(INSTALL) adds
# DESTDIR and records it in the install manifest, as install() does).
# Set before: TRAMO_ENTRY_TEMPLATE, TRAMO_ENTRY_FILE, TRAMO_BINDIR, TRAMO_APPDIR.
# With TRAMO_RELOCATABLE=1 in the environment the tree is one to unpack under
# any prefix (the release's Linux archive): the entry then names the program
# alone, and the desktop finds it on PATH.

function(tramo_under_prefix out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

tramo_under_prefix(appdir "${TRAMO_APPDIR}")

if("$ENV{TRAMO_RELOCATABLE}" STREQUAL "1")
  set(TRAMO_EXEC tramontilia)
  set(TRAMO_TRY_EXEC tramontilia)
else()
  tramo_under_prefix(bindir "${TRAMO_BINDIR}")
  set(host "${bindir}/tramontilia")

  # A line break would end the value, and the program's path may hold no "=".
  if(host MATCHES "[\n\r=]")
    message(FATAL_ERROR "The desktop entry cannot name the game at \"${host}\": choose an install prefix without line breaks or \"=\".")
  endif()

  # Exec: a path with a character that the entry's command line reserves is
  # quoted, with ", `, $ and \ escaped inside; "%" starts a field code and is
  # doubled. Then, as in every value, each backslash is written twice.
  set(exec "${host}")
  if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "%" "%%" exec "${exec}")
  string(REPLACE "\\" "\\\\" TRAMO_EXEC "${exec}")
  string(REPLACE "\\" "\\\\" TRAMO_TRY_EXEC "${host}")
endif()

configure_file("${TRAMO_ENTRY_TEMPLATE}" "${TRAMO_ENTRY_FILE}" @ONLY)
file(INSTALL DESTINATION "${appdir}" TYPE FILE FILES "${TRAMO_ENTRY_FILE}")
