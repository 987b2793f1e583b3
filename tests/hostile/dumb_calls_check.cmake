# Fails when the DUMB library the DLL links calls anything that ends the
# process (exit, abort) or prints (the printf family, puts, fwrite to a
# stream): a library in someone else's process may do neither.
#   cmake -DNM=<nm> -DLIBRARY=<libdumb.a> -P dumb_calls_check.cmake
execute_process(COMMAND "${NM}" -u "${LIBRARY}" OUTPUT_VARIABLE undefined RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} -u ${LIBRARY} failed")
endif()
set(forbidden exit _exit abort printf fprintf vprintf vfprintf puts fputs fputc putc putchar fwrite perror
    _assert __mingw_printf __mingw_fprintf __mingw_vprintf __mingw_vfprintf __acrt_iob_func __iob_func _iob)
set(found "")
foreach(name IN LISTS forbidden)
    # MinGW's i686 symbols carry a leading underscore.
    if(undefined MATCHES "(^|\n)[^\n]* U (__imp_)?_?${name}(\n|$)")
        list(APPEND found ${name})
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "DUMB calls ${found}")
endif()
message(STATUS "DUMB calls nothing that ends the process or prints")
