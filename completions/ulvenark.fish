# fish completion for ulvenark

set -l commands lookup ip domain hash url link file email logs parse threat-level vorta login account mcp version help

complete -c ulvenark -f

complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a lookup -d 'what threat lists know about an IP address, domain, link or hash'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a ip -d 'look up an IP address'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a domain -d 'look up a domain'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a hash -d 'look up a hash'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a url -d "open a link in the service's browser and judge it"
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a link -d 'the same as url'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a file -d 'static malware analysis, up to 99 MB'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a email -d 'is it a disposable mail service?'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a logs -d 'find an attack in logs'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a parse -d 'turn log lines into fields'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a threat-level -d 'how hard the internet is attacked right now'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a vorta -d 'risk of critical infrastructure failing together'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a login -d 'save your API key'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a account -d 'plan and scans left today'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a mcp -d 'MCP server over stdio, for AI tools'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a version -d 'print the version'
complete -c ulvenark -n "not __fish_seen_subcommand_from $commands" -a help -d 'print the help text'

# parse reads one path and vorta one scope: offer them for the first argument only.
complete -c ulvenark -n "__fish_seen_subcommand_from file logs" -F
complete -c ulvenark -n "__fish_seen_subcommand_from parse; and __fish_is_nth_token 2" -F
complete -c ulvenark -n "__fish_seen_subcommand_from vorta; and __fish_is_nth_token 2" -a 'spain eu world' -d scope

complete -c ulvenark -l json -d 'the full answer as JSON'
complete -c ulvenark -s q -l quiet -d 'only the verdict'
complete -c ulvenark -l fresh -d 'scan a link again, ignore an earlier result'
complete -c ulvenark -l csv -d 'parse: the records as a CSV table'
complete -c ulvenark -s h -l help -d 'print the help text'
complete -c ulvenark -s v -l version -d 'print the version'
