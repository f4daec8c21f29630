# Fish completion for torvask. Installed as
# share/fish/vendor_completions.d/torvask.fish; to try it without installing:
#   source contrib/torvask.fish
#
# Completes the option letters and the long options, a directory after -d, a
# file after -o and after --dot= / --json= / --verilog=, the forms gnu and plain
# after --message-format=, and .qel / .map netlists (in any letter case) and
# directories for the file names.

# Netlist files (.qel or .map, any letter case) and directories starting with
# the word being completed.
function __torvask_netlists
    set -l cur (commandline -ct)
    for f in $cur*
        if test -d $f
            echo $f/
        else
            switch (string lower -- $f)
                case '*.qel' '*.map'
                    echo $f
            end
        end
    end
end

complete -c torvask -f
complete -c torvask -a '(__torvask_netlists)'
complete -c torvask -s a -d "Name each file once in the report's list of files read"
complete -c torvask -s d -x -a '(__fish_complete_directories)' -d 'Look in the directory for QEL files'
complete -c torvask -s f -d 'Write the merged netlist to standard output'
complete -c torvask -s h -d 'Assign hierarchy ids and write them'
complete -c torvask -s o -r -F -d 'Send the merge report to this file'
complete -c torvask -s p -x -d 'Use this part type in the output QEL file'
complete -c torvask -s q -d 'Leave the unresolved symbols out of the report'
complete -c torvask -s x -d 'Merge QEL files only'
complete -c torvask -l help -d 'Show the usage and exit'
complete -c torvask -l version -d 'Show the program name and version and exit'
complete -c torvask -l dot -r -F -d 'Write the instance hierarchy as a Graphviz DOT graph'
complete -c torvask -l dot-instances -d 'With --dot, draw every instance, not the cells'
complete -c torvask -l json -r -F -d 'Write a summary of the run as JSON'
complete -c torvask -l message-format -x -a 'gnu plain' -d 'Print reader messages as FILE:LINE: (gnu) or as always (plain)'
complete -c torvask -l verilog -r -F -d 'Write the merged netlist as structural Verilog'
complete -c torvask -l progress -d 'Show the time and memory of each phase on standard error'
complete -c torvask -l strict -d 'Write nothing when a lower-level netlist is missing (exit 5)'
complete -c torvask -l threads -x -d 'Use this many threads (1 to 1024)'
