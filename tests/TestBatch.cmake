# Writes the source of one test program that holds several Qt Test files: run as
#   cmake -DOUTPUT=<file.cpp> -DTESTS=<name>=<source>|<name>=<source>|... -P TestBatch.cmake
# Each test file is compiled inside a namespace named after its test, so that the helpers, aliases and mains of the
# files of one batch never meet. The headers the files include are included first, outside every namespace: a header
# is read once, so the file's own include of it inside its namespace reads nothing. The program runs the test named by
# its first argument, with that test's name as the program's own, and passes it the rest of the arguments.
# The file is written only when its text changes, so that an edit of a test that adds no include rebuilds it once.

string(REPLACE "|" ";" tests "${TESTS}")
set(includes "")
set(namespaces "")
set(entries "")
foreach(test IN LISTS tests)
  string(REGEX MATCH "^([^=]+)=(.+)$" _ "${test}")
  set(name "${CMAKE_MATCH_1}")
  set(source "${CMAKE_MATCH_2}")
  get_filename_component(folder "${source}" DIRECTORY)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "\\.moc$")
        continue()
      endif()
      # A header beside the test file is found there first, as the file itself would find it.
      if(EXISTS "${folder}/${header}")
        set(line "#include \"${folder}/${header}\"")
      endif()
    endif()
    string(STRIP "${line}" line)
    list(FIND includes "${line}" seen)
    if(seen EQUAL -1)
      list(APPEND includes "${line}")
    endif()
  endforeach()
  string(APPEND namespaces "namespace ${name} {\n#include \"${source}\"\n} // namespace ${name}\n\n")
  string(APPEND entries "        {\"${name}\", &${name}::main},\n")
endforeach()
list(JOIN includes "\n" includes)

set(text "// Made by the build from tests/TestBatch.cmake: several test files in one program.
#include <cstdio>
#include <cstring>
#include <string>

${includes}

${namespaces}int main(int argc, char** argv)
{
    struct Test {
        const char* name;
        int (*main)(int, char**);
    };
    static const Test tests[] = {
${entries}    };
    if (argc >= 2) {
        for (const Test& test : tests) {
            if (std::strcmp(argv[1], test.name) != 0)
                continue;
            // The test takes its own name for the program's, as if it were a program of its own.
            std::string program = argv[0];
            program = program.substr(0, program.find_last_of('/') + 1) + test.name;
            argv[1] = program.data();
            return test.main(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, \"Usage: %s <test> [Qt Test options]; the tests:\\n\", argv[0]);
    for (const Test& test : tests)
        std::fprintf(stderr, \"  %s\\n\", test.name);
    return 2;
}
")

if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
