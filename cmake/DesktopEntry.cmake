# Writes a desktop entry whose Exec= runs the program at the given path,
# quoted and escaped as the Desktop Entry rules ask when it needs quoting.
function(velmarch_write_desktop_entry template destination program)
    if(program MATCHES "^[A-Za-z0-9/._+-]+$")
        set(exec "${program}")
    else()
        # Inside double quotes \ " ` $ take a backslash; the value's own
        # escaping then doubles every backslash, and % is doubled for Exec.
        string(REPLACE "\\" "\\\\" exec "${program}")
        string(REPLACE "\"" "\\\"" exec "${exec}")
        string(REPLACE "`" "\\`" exec "${exec}")
        string(REPLACE "$" "\\$" exec "${exec}")
        string(REPLACE "\\" "\\\\" exec "${exec}")
        string(REPLACE "%" "%%" exec "${exec}")
        set(exec "\"${exec}\"")
    endif()
    set(VELMARCH_DESKTOP_EXEC "${exec}")
    configure_file("${template}" "${destination}" @ONLY)
endfunction()
