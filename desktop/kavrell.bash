# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion of kavrell and kavrell-cli: their options, the files each
# option reads or writes (by their endings), and the channel names of
# "kavrell --plot". Installed as share/bash-completion/completions/kavrell
# and .../kavrell-cli; bash-completion loads it, with its helpers
# (_init_completion, _filedir), when either program is first completed.
# shellcheck disable=SC2207  # the words compgen gives here hold no blanks

# The names "kavrell --plot" takes, in the order it lists them after an
# unknown one (tests/completion_test.sh compares the two lists).
_kavrell_channels=(
    "frame number (health)" "Battery Volts" "System Curr" "Temp -Z" "Temp +Z" "Temp core"
    "Orbit Number" "Minute" "Coil cmd" "Orbits left" "WOD rate" "POSITS" "safe pow ecl." "CMD RX"
    "frame number (psk)" "PSK detection" "AGC operation" "Supply Volts" "PA Curr" "PA Temp"
)

# The channel after the last comma of a --plot list, letter case ignored,
# the names before it kept. A word opened with a quote is completed inside
# the quote; a bare word gets its blanks and brackets escaped.
_kavrell_plot_channels() {
    local word=${COMP_WORDS[COMP_CWORD]} quoted=""
    [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]] && word=$cur
    case $word in
        \"* | \'*)
            quoted=1
            word=${word:1}
            ;;
        *) word=$(printf '%s' "$word" | sed 's/\\\(.\)/\1/g') ;;
    esac
    local before="" partial=$word name candidate
    if [[ $word == *,* ]]; then
        before=${word%,*},
        partial=${word##*,}
    fi
    # "Battery Volts, Te": the blanks after a comma stay with the names before.
    local blanks=${partial%%[! ]*}
    before+=$blanks
    partial=${partial#"$blanks"}
    COMPREPLY=()
    for name in "${_kavrell_channels[@]}"; do
        [[ ${name,,} == "${partial,,}"* ]] || continue
        candidate=$before$name
        if [[ -n $quoted ]]; then
            COMPREPLY+=("$candidate")
        else
            # As the shell reads it, the commas left as typed.
            printf -v candidate '%q' "$candidate"
            COMPREPLY+=("${candidate//\\,/,}")
        fi
    done
    # Another name may follow after a comma.
    compopt -o nospace 2>/dev/null
}

# Serial ports a TNC is likely on, or any device path typed so far.
_kavrell_serial_ports() {
    if [[ -z $cur ]]; then
        COMPREPLY=($(compgen -G '/dev/ttyUSB*') $(compgen -G '/dev/ttyACM*') $(compgen -G '/dev/rfcomm*'))
        [[ ${#COMPREPLY[@]} -gt 0 ]] && return
        cur=/dev/tty
    fi
    _filedir
}

_kavrell() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -h | --help | --help-all | -v | --version) return ;;
        --plot)
            _kavrell_plot_channels
            return
            ;;
        --plot-file | --map-file)
            _filedir '@(png|svg|pdf)'
            return
            ;;
        --from | --to) return ;;
        --size)
            COMPREPLY=($(compgen -W '1200x800 1600x900 1920x1080 3840x2160' -- "$cur"))
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --help-all --version --plot --plot-file --from --to --size --map-file' \
            -- "$cur"))
        return
    fi
    # KISS logs and text logs.
    _filedir '@(kss|log|txt)'
}

_kavrell_cli() {
    local cur prev words cword split
    _init_completion -s -n : || return

    case $prev in
        -h | --help | --version) return ;;
        --out)
            _filedir -d
            return
            ;;
        --json)
            _filedir json
            return
            ;;
        --jsonl)
            _filedir jsonl
            return
            ;;
        --csv)
            _filedir csv
            return
            ;;
        --geojson)
            _filedir '@(geojson|json)'
            return
            ;;
        --kml)
            _filedir kml
            return
            ;;
        --gpx)
            _filedir gpx
            return
            ;;
        --record)
            _filedir kss
            return
            ;;
        --text)
            _filedir '@(log|txt)'
            return
            ;;
        --paste)
            _filedir
            return
            ;;
        --decimal-mark)
            COMPREPLY=($(compgen -W '. ,' -- "$cur"))
            return
            ;;
        --tnc)
            # Dire Wolf's KISS port; soundmodem uses 8100, fldigi 7342.
            COMPREPLY=($(compgen -W 'localhost:8001 localhost:8100 localhost:7342' -- "$cur"))
            __ltrim_colon_completions "$cur"
            return
            ;;
        --tnc-serial)
            _kavrell_serial_ports
            return
            ;;
        --for) return ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --out --json --decimal-mark --quiet --kiss --satnogs --text
            --paste --tnc --tnc-serial --for --record --jsonl --csv --merge-repeats --geojson --kml --gpx' \
            -- "$cur"))
        return
    fi
    # --kiss and --satnogs take every file up to the next option.
    local i
    for ((i = cword - 1; i > 0; i--)); do
        case ${words[i]} in
            --kiss)
                _filedir kss
                return
                ;;
            --satnogs)
                _filedir '@(json|txt)'
                return
                ;;
            -?*) break ;;
        esac
    done
}

complete -F _kavrell kavrell
complete -F _kavrell_cli kavrell-cli
