# bash completion for ridgel-cli, the batch command of Ridgel.
_ridgel_cli()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
    --record-size)
        COMPREPLY=($(compgen -W "16 20" -- "$cur"))
        return ;;
    --zone)
        local zones="+13:00 +12:00 +11:00 +10:30 +10:00 +9:30 +9:00 +8:00 +7:00 +6:30 +6:00 +5:45 +5:30 +5:00 +4:30 +4:00 +3:30 +3:00 +2:00 +1:00 0 -1:00 -2:00 -3:00 -3:30 -4:00 -4:30 -5:00 -6:00 -7:00 -8:00 -9:00 -10:00 -11:00 -12:00"
        COMPREPLY=($(compgen -W "$zones" -- "$cur"))
        return ;;
    --start | --end | --mean | --exaggeration | --ascent-threshold | --jobs)
        return ;;
    --png)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -X '!*.png' -- "$cur") $(compgen -d -- "$cur"))
        return ;;
    --text | --points)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--zone --record-size --start --end --mean --exaggeration --ascent-threshold
            --png --text --points --json --jobs --recursive --quiet --help --version" -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -X '!*.trl' -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _ridgel_cli ridgel-cli
