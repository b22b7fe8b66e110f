# Writes a C++ source that holds the given files as text, keyed by their path relative to
# BASE. Run as a build step, so editing a data file rebuilds the program with it.
#   cmake -DOUTPUT=... -DBASE=... -DFILES="a;b" -P embed_files.cmake
set(delimiter "tavio_embedded")
set(body "// Generated from server/data; edit the data files, not this one.\n#include \"resources/embedded.hpp\"\n\nnamespace tavio::resources {\n\nconst std::vector<EmbeddedFile>& embeddedFiles() {\n    static const std::vector<EmbeddedFile> files = {\n")
foreach(file ${FILES})
  file(RELATIVE_PATH name "${BASE}" "${file}")
  file(READ "${file}" content)
  string(FIND "${content}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} contains the embedding delimiter")
  endif()
  string(APPEND body "        {\"${name}\", R\"${delimiter}(${content})${delimiter}\"},\n")
endforeach()
string(APPEND body "    };\n    return files;\n}\n\n}  // namespace tavio::resources\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
