# Fails when a line of a README.md (the root's and every folder's, up to three levels down) or of docs/*.md is
# longer than 200 characters. Run by CTest as doc_line_lengths:  cmake -DROOT=<source folder> -P check_doc_lines.cmake
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()
set(limit 200)

file(GLOB docs "${ROOT}/README.md" "${ROOT}/*/README.md" "${ROOT}/*/*/README.md" "${ROOT}/*/*/*/README.md"
     "${ROOT}/docs/*.md")
list(FILTER docs EXCLUDE REGEX "^${ROOT}/build[^/]*/")

# UTF-8 continuation bytes are not characters of their own.
string(ASCII 128 continuationFirst)
string(ASCII 191 continuationLast)

set(failures 0)
foreach(doc IN LISTS docs)
    file(READ "${doc}" text)
    # Characters that CMake's lists treat specially become plain ones; each line becomes one list item.
    string(REPLACE "\\" "/" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "[${continuationFirst}-${continuationLast}]" "" counted "${line}")
        string(LENGTH "${counted}" length)
        if(length GREATER limit)
            file(RELATIVE_PATH shown "${ROOT}" "${doc}")
            message("${shown}:${number}: ${length} characters (at most ${limit})")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} documentation line(s) longer than ${limit} characters")
endif()
