# Warnings for our own targets; third-party headers come in as system includes.
function(sumavel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
        -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual)
endfunction()
