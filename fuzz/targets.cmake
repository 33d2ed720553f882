# One line per fuzz target: fuzz_target(<name> LIBS <libraries>), with its
# code in <name>_fuzz.cpp, its seed corpus in corpus/<name>/ and the inputs
# that once failed in regressions/<name>/.
fuzz_target(frames LIBS brx_net)
fuzz_target(decode_message LIBS brx_base)
fuzz_target(proxy_handshake LIBS brx_net)
fuzz_target(message_record LIBS brx_base)
fuzz_target(column_spec LIBS brx_controls)
fuzz_target(chat_markup LIBS brx_controls)
fuzz_target(host_filter LIBS brx_controls)
fuzz_target(ini_reader LIBS platform_base)
fuzz_target(menu_template LIBS brx_controls)
fuzz_target(script_lowering LIBS engine_script_language)
fuzz_target(claim_validation LIBS rules)
fuzz_target(game_requests LIBS tools_game_server)
fuzz_target(game_notifications LIBS client_lib)
fuzz_target(framework_notifications LIBS framework)
fuzz_target(lobby_records LIBS framework)
