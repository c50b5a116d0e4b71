# bash completion for vantro. The commands, their flags and the values of
# --model and --rotation come from the tool itself (vantro help --commands,
# vantro help --flags COMMAND..., vantro help --values FLAG), so they are
# always those of the vantro being completed.

_vantro()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local tool=${COMP_WORDS[0]}
    COMPREPLY=()

    case $prev in
    --root)
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --camera | -o | --output | --background)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --model | --rotation)
        mapfile -t COMPREPLY < <(compgen -W "$("$tool" help --values "${prev#--}" 2>/dev/null)" -- "$cur")
        return
        ;;
    esac

    local commands
    commands=$("$tool" help --commands 2>/dev/null) || return

    # The command named so far: the longest run of words that names one;
    # after "help", the command named after it.
    local path="" topic="" word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        [[ $word == -* ]] && continue
        if [[ $path == help ]] && grep -qx -- "${topic:+$topic }$word" <<<"$commands"; then
            topic=${topic:+$topic }$word
        elif [[ $path != help ]] && grep -qx -- "${path:+$path }$word" <<<"$commands"; then
            path=${path:+$path }$word
        else
            break
        fi
    done

    if [[ $cur == -* ]]; then
        # shellcheck disable=SC2086  # the command's words
        mapfile -t COMPREPLY < <(compgen -W "$("$tool" help --flags $path 2>/dev/null)" -- "$cur")
        return
    fi
    local next
    if [[ $path == help ]]; then
        next=$(sed -n "s/^${topic:+$topic }\\([^ ]*\\)\$/\\1/p" <<<"$commands")
        [[ -z $topic ]] && next+=$'\nconventions'
    else
        next=$(sed -n "s/^${path:+$path }\\([^ ]*\\)\$/\\1/p" <<<"$commands")
    fi
    if [[ -n $next ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$next" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")  # input files
    fi
}

complete -F _vantro vantro
