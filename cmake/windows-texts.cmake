# cmake -DSTAGE=folder -DVERSION=x.y.z -DTEXTS="name=source|..." -P windows-texts.cmake
# Copies the texts of the Windows zip with Windows line ends, which every
# Windows editor shows right; a source ending in .in gets @VERSION@ filled in.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" TEXTS "${TEXTS}")
foreach(entry ${TEXTS})
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${entry}" ${from} -1 source)
  file(READ "${source}" text)
  if(source MATCHES "\\.in$")
    string(CONFIGURE "${text}" text @ONLY)
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${STAGE}/${name}" "${text}")
endforeach()
