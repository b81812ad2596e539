# Writes the bytes of INPUT as a C++ char array into OUTPUT, so the library needs no
# resource system: cmake -DINPUT=... -DOUTPUT=... -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REPLACE "'\\x0a'," "'\\x0a',\n" bytes "${bytes}")  # one source line per text line
file(WRITE "${OUTPUT}.tmp"
  "// Generated from holidays.txt at build time; do not edit.\n"
  "#include <cstddef>\n"
  "extern const char kBuiltInHolidaysText[];\n"
  "extern const std::size_t kBuiltInHolidaysSize;\n"
  "const char kBuiltInHolidaysText[] = {\n${bytes}'\\0'};\n"
  "const std::size_t kBuiltInHolidaysSize = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
