# SPDX-License-Identifier: GPL-3.0-or-later
# Qt's headers take most of the build of a source of the desktop part to parse, QCustomPlot's
# above all: it brings the whole of Qt Widgets and Print Support. They are parsed once for each
# group of targets that build with the same Qt modules, into a precompiled header.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # With the standard headers precompiled, GCC 12 also reports its false positive about
    # std::string concatenation (see -Wno-restrict) as a size past any object and as a pointer
    # overflow, in code such as "S" + std::to_string(n).
    set(kelmarin_qt_headers_options -Wno-stringop-overflow -Wno-array-bounds)
endif()

# kelmarin_precompile_qt_headers(TARGET HEADER...): TARGET parses the headers once.
function(kelmarin_precompile_qt_headers target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    target_compile_options(${target} PRIVATE ${kelmarin_qt_headers_options})
endfunction()

# kelmarin_reuse_qt_headers(TARGET FROM): TARGET takes the headers that FROM parsed.
function(kelmarin_reuse_qt_headers target from)
    target_precompile_headers(${target} REUSE_FROM ${from})
    target_compile_options(${target} PRIVATE ${kelmarin_qt_headers_options})
endfunction()

# kelmarin_skip_qt_headers_in_moc(TARGET): TARGET's moc file is empty (its Q_OBJECT classes are
# moc'ed with their sources), and loading the headers would cost more than compiling it.
function(kelmarin_skip_qt_headers_in_moc target)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
