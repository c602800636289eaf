# End-to-end scenarios: each file runs as `nighthouse --script FILE` from the source folder and
# passes when the program exits with status 0. Files are listed, not globbed.
set(NH_SCENARIOS
  # the program and its runner on the real screens
  menu_basics
  menu_raw_touches
  # the player on the game screen
  player_walks_and_looks
  goto_on_floor
  goto_other_floor
  goto_island
  place_turns_player
  rusty_box_exit_view
  # the chain of screens
  chain_day1_to_mang
  countdown_to_tutorial
  day1_interstitial_failure
  day6_advert_panel
  day6_close_without_reward
  day6_no_advert
  day6_offer_reward
  day6_press_before_load
  day7_game_over
  difficulty_easy_stores_volume
  difficulty_escape
  difficulty_medium_keeps_volume
  intro_to_menu
  mask_toggles_inverted
  mask_value_two_leaves_as_built
  menu_holds_day_one
  settings_back_stores
  settings_escape_stores_nothing
  splash_to_menu
  tutorial_escape_android
  tutorial_escape_linux
  victory_to_menu
  # nights in the house
  escape_first_night
  capture
  hide_bed1
  hide_bed2
  hide_bed3
  hide_box
  item_spots
  door_and_items_edges
  dropped_key_draws_bear
  patrol
  laser_burn
  bear_second_sound
  escape_bear_within_reach)
foreach(name ${NH_SCENARIOS})
  add_test(NAME scenario.${name}
           COMMAND $<TARGET_FILE:nighthouse> --script tests/scenarios/${name}.scn
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endforeach()

# The program's exit status: 1 for a failed expectation, 2 for a bad line, command line or
# settings file, each with a message that says where.
function(nh_exit_status name status message)
  list(JOIN ARGN "|" args)
  add_test(NAME program.${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:nighthouse> "-DARGS=${args}" -DSTATUS=${status}
                   "-DMESSAGE=${message}" "-DABSENT=${NH_ABSENT}" -P ${CMAKE_SOURCE_DIR}/tests/app/exit_status.cmake
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endfunction()
nh_exit_status(failed_expectation 1 "tests/app/fixtures/failing.scn:4: expect screen mang: the screen is intro"
               --script tests/app/fixtures/failing.scn)
nh_exit_status(bad_scenario_line 2 "tests/app/fixtures/bad_line.scn:3: unknown command \"jump\""
               --script tests/app/fixtures/bad_line.scn)
nh_exit_status(missing_scenario 2 "tests/app/fixtures/none.scn: cannot read the scenario"
               --script tests/app/fixtures/none.scn)
nh_exit_status(bad_command_line 2 "nighthouse: --fps: \"0\" is not" --fps 0)
nh_exit_status(run_past_a_year 2 "nighthouse: --seconds: \"1e18\" is not a number of seconds from 0 to a year"
               --headless --seconds 1e18)
nh_exit_status(map_written 0 "" --map ${CMAKE_BINARY_DIR}/house_map.png)
nh_exit_status(map_unwritable 2 "map: cannot write \"tests/app/fixtures/none/house.png\"" --map tests/app/fixtures/none/house.png)
nh_exit_status(unknown_first_screen 2 "nighthouse: --screen: no screen named \"nosuch\"; known screens: avascene," --headless --frames 1 --screen nosuch)
nh_exit_status(headless_run 0 "" --headless --frames 3)
nh_exit_status(missing_settings 2 "settings: tests/app/fixtures/broken_content/settings.json: cannot be read"
               --headless --frames 1)
set_tests_properties(program.missing_settings PROPERTIES ENVIRONMENT NH_CONTENT_DIR=tests/app/fixtures/broken_content)
nh_exit_status(record_audio_written 0 "" --headless --frames 30 --screen mang --record-audio ${CMAKE_BINARY_DIR}/night.wav)
nh_exit_status(record_audio_unwritable 2 "audio: cannot write the recording to \"tests/app/fixtures/none/night.wav\""
               --headless --frames 1 --record-audio tests/app/fixtures/none/night.wav)
nh_exit_status(render_clip_written 0 "" --render-clip karu_sammud ${CMAKE_BINARY_DIR}/karu_sammud.wav)
nh_exit_status(render_clip_unknown 2 "nighthouse: --render-clip: no clip named \"karu\"; known clips: asi_kukub,"
               --render-clip karu ${CMAKE_BINARY_DIR}/karu.wav)
nh_exit_status(missing_clips 2 "nighthouse: audio: \"tests/app/fixtures/no_clips_content/audio/clips.json\": cannot be read"
               --headless --frames 1)
set_tests_properties(program.missing_clips PROPERTIES ENVIRONMENT NH_CONTENT_DIR=tests/app/fixtures/no_clips_content)

# Pictures: drawn offscreen under SDL's offscreen driver, with no desktop needed (builds with
# a window only).
if(NH_WINDOW)
  nh_exit_status(screenshot_written 0 "" --screen mang --screenshot ${CMAKE_BINARY_DIR}/screenshot_house.png --at 0.5)
  nh_exit_status(screenshot_missing_folder 2 "nighthouse: --screenshot: the folder of \"tests/app/fixtures/none/house.png\" does not exist"
                 --screenshot tests/app/fixtures/none/house.png --at 1)
  add_test(NAME scenario.screenshot_menu
           COMMAND $<TARGET_FILE:nighthouse> --script tests/scenarios/screenshot_menu.scn
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  # Bad picture options: exit status 2 naming the option, and no picture written.
  set(NH_ABSENT ${CMAKE_BINARY_DIR}/bad_picture.png)
  nh_exit_status(screenshot_window_zero 2 "nighthouse: --window: \"0x0\" is not a size"
                 --screen mang --window 0x0 --screenshot ${NH_ABSENT} --at 1)
  nh_exit_status(screenshot_at_negative 2 "nighthouse: --at: \"-1\" is not a number of seconds"
                 --screen mang --screenshot ${NH_ABSENT} --at -1)
  unset(NH_ABSENT)
  set_tests_properties(program.screenshot_written program.screenshot_missing_folder scenario.screenshot_menu
                       program.screenshot_window_zero program.screenshot_at_negative
                       PROPERTIES LABELS window ENVIRONMENT SDL_VIDEODRIVER=offscreen)
endif()

# The settings store named by --prefs is the one the run reads and writes back at exit; a run
# without --seed uses seed 1.
add_test(NAME program.prefs_file_read_and_saved_at_exit
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:nighthouse> -DDIR=${CMAKE_BINARY_DIR}/prefs_file_test
                 -P ${CMAKE_SOURCE_DIR}/tests/app/prefs_file.cmake
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
add_test(NAME program.default_seed_is_one
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:nighthouse> -DDIR=${CMAKE_BINARY_DIR}/default_seed_test
                 -P ${CMAKE_SOURCE_DIR}/tests/app/default_seed.cmake
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# The built-in player: a short run of --nights writes its balance report; the short soak (the full
# one, 1,000 nights, is bench/soak.sh).
add_test(NAME program.nights_report
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:nighthouse> -DREPORT=${CMAKE_BINARY_DIR}/nights_report.json
                 -P ${CMAKE_SOURCE_DIR}/tests/bot/nights_report.cmake
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
# Under the sanitizers (a debug build, many times slower) the soak is a short one.
if(NH_SANITIZE)
  set(nh_soak_nights 6)
else()
  set(nh_soak_nights 50)
endif()
add_test(NAME program.soak COMMAND $<TARGET_FILE:nighthouse> --soak ${nh_soak_nights} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
