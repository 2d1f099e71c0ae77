# bash completion for quavox, its programs and qvconvert

_quavox_qvconvert() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --rate) COMPREPLY=($(compgen -W "8000 11025 16000 22050 32000 44100" -- "$cur")); return ;;
        --bits) COMPREPLY=($(compgen -W "8 16" -- "$cur")); return ;;
        --info) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--rate --bits --mono --stereo --info --help --version" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

_quavox_volume_levels() {
    COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15" -- "${COMP_WORDS[COMP_CWORD]}"))
}

_quavox_listen_dirs() {
    COMPREPLY=($(compgen -d -- "${COMP_WORDS[COMP_CWORD]}"))
}

_quavox() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "listen volume install convert demo try-install dos-demo --help --version" -- "$cur"))
        return
    fi
    case ${COMP_WORDS[1]} in
        listen) [ "$COMP_CWORD" -eq 2 ] && _quavox_listen_dirs ;;
        volume) [ "$COMP_CWORD" -eq 2 ] && _quavox_volume_levels ;;
        convert)
            # Seen from qvconvert, the words after "convert" are its own.
            local COMP_WORDS=("qvconvert" "${COMP_WORDS[@]:2}")
            local COMP_CWORD=$((COMP_CWORD - 1))
            _quavox_qvconvert ;;
        *) COMPREPLY=() ;;
    esac
}

_quavox_listen() { [ "$COMP_CWORD" -eq 1 ] && _quavox_listen_dirs; }
_quavox_volume() { [ "$COMP_CWORD" -eq 1 ] && _quavox_volume_levels; }

complete -F _quavox quavox
complete -F _quavox_qvconvert -o filenames qvconvert
complete -F _quavox_listen -o dirnames quavox-listen
complete -F _quavox_volume quavox-volume
