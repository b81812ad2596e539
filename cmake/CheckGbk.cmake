# The collections are stored in GBK; a Qt built without ICU or iconv cannot decode
# them, and the program would show empty day information. Stop at configure time.
set(_gbk_probe_dir ${CMAKE_BINARY_DIR}/gbk-probe)
file(WRITE ${_gbk_probe_dir}/probe.cpp [=[
#include <QStringDecoder>
int main() {
    QStringDecoder d("GBK");
    if (!d.isValid()) return 1;
    QString s = d(QByteArray("\xC4\xE3\xBA\xC3"));
    return (!d.hasError() && s == QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD")) ? 0 : 1;
}
]=])
try_run(_gbk_run _gbk_compile ${_gbk_probe_dir} ${_gbk_probe_dir}/probe.cpp
        LINK_LIBRARIES Qt6::Core
        CMAKE_FLAGS -DCMAKE_CXX_STANDARD=17 -DCMAKE_POSITION_INDEPENDENT_CODE=ON
        COMPILE_OUTPUT_VARIABLE _gbk_compile_out)
if(NOT _gbk_compile)
  message(FATAL_ERROR "Could not build the GBK probe against Qt6::Core:\n${_gbk_compile_out}")
endif()
if(NOT _gbk_run EQUAL 0)
  message(FATAL_ERROR "This Qt (${Qt6_VERSION}) has no GBK text decoder (QStringDecoder(\"GBK\") "
                      "is invalid). The calendar's text collections are GBK: use a Qt built "
                      "with ICU, such as Debian's qt6-base-dev.")
endif()
message(STATUS "Qt decodes GBK: yes")
