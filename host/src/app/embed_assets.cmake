# Writes a C++ source that compiles every file of the built interface into the program
# (the assembler's .incbin copies each file's bytes; nothing is read from disk at run time).
# Inputs: DIST (the interface's dist folder), OUTPUT (the source to write).
if(NOT IS_DIRECTORY "${DIST}" OR NOT EXISTS "${DIST}/index.html")
  message(FATAL_ERROR "The built interface is missing (${DIST}/index.html): run `cd interface && npm run build`")
endif()
file(GLOB_RECURSE files RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)
set(blobs "")
set(entries "")
set(index 0)
foreach(rel ${files})
  set(abs "${DIST}/${rel}")
  if(abs MATCHES "[\"\\\\]")
    message(FATAL_ERROR "Interface file names must not contain quotes or backslashes: ${rel}")
  endif()
  file(SIZE "${abs}" size)
  string(APPEND blobs "extern \"C\" const std::uint8_t tavio_asset_${index}[];\n")
  string(APPEND blobs "__asm__(TAVIO_SECTION \"\\n.balign 16\\n\" TAVIO_SYMBOL(${index}) \":\\n.incbin \\\"${abs}\\\"\\n.byte 0\\n.previous\\n\");\n")
  string(APPEND entries "    {\"${rel}\", {tavio_asset_${index}, ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated at build time from the built interface; do not edit.
#include \"app/embedded_assets.hpp\"

#if defined(__APPLE__)
#define TAVIO_SECTION \".const_data\"
#define TAVIO_SYMBOL(n) \"_tavio_asset_\" #n
#else
#define TAVIO_SECTION \".section .rodata\"
#define TAVIO_SYMBOL(n) \"tavio_asset_\" #n
#endif

${blobs}
namespace tavio::app {

const bridge::AssetTable& embeddedAssets() {
    static const bridge::AssetTable table({
${entries}    });
    return table;
}

std::size_t embeddedAssetCount() { return ${index}; }

}  // namespace tavio::app
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
