# The interactive half: view, tools, commands, app, widgets, panels and script call each other in
# both directions, so their sources build one library, q_ui; each folder has a test binary
# (q_<folder>_test) and a benchmark binary (q_<folder>_bench) of its own.
set(qv_ui_folders view tools commands app widgets panels script)
set(qv_ui_srcs)
foreach(folder ${qv_ui_folders})
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER s EXCLUDE REGEX "_(test|bench)\\.cpp$")
  list(APPEND qv_ui_srcs ${s})
endforeach()
set(qv_ui_deps q_files q_vector q_brush q_document q_platform_gui Qt6::Widgets qv_angelscript)
if(qv_ui_srcs)
  add_library(q_ui STATIC ${qv_ui_srcs})
  target_include_directories(q_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(q_ui PUBLIC ${qv_ui_deps})
  qv_library_options(q_ui)
else()
  add_library(q_ui INTERFACE)
  target_include_directories(q_ui INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(q_ui INTERFACE ${qv_ui_deps})
endif()

# The window tests' main: the one with the application object (tests/support).
if(TARGET qv_gui_test_main)
  set(QV_UI_TEST_MAIN qv_gui_test_main)
else()
  set(QV_UI_TEST_MAIN qv_test_main)
endif()
# Under QV_TEST_UNITY these sources compile alone: the brush library's hook get_brush_mode carries
# the name of the tool function it stands for, and some file-local names of theirs clash with
# another source's of the same folder.
set_source_files_properties(
  app/app_commands_test.cpp app/app_tools_test.cpp app/start_files_damage_test.cpp
  app/tool_windows_test.cpp commands/layer_commands_test.cpp commands/option_commands_test.cpp
  commands/quor_menu_test.cpp commands/submode_fixture_test.cpp commands/tool_commands_test.cpp
  commands/window_commands_test.cpp panels/option_form_test.cpp tools/brush_tool_fixture_test.cpp
  tools/tool_data_test.cpp tools/tool_routes_test.cpp tools/vec_tools_test.cpp
  tools/view_nav_tools_test.cpp view/view_blits_forms_test.cpp widgets/brush_param_ctrls_test.cpp
  widgets/brush_set_ctrl_test.cpp widgets/layer_panel_rows_test.cpp widgets/swatch_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
foreach(folder ${qv_ui_folders})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_bench.cpp)
  if(QV_TESTS AND tests)
    add_executable(q_${folder}_test ${tests})
    target_link_libraries(q_${folder}_test PRIVATE q_ui ${QV_UI_TEST_MAIN} GTest::gmock)
    qv_test_options(q_${folder}_test gui UNITY)
    qv_add_tests(q_${folder}_test q_${folder})
  endif()
  if(QV_BENCH AND benches)
    add_executable(q_${folder}_bench ${benches})
    target_link_libraries(q_${folder}_bench PRIVATE q_ui benchmark::benchmark_main)
    qv_test_options(q_${folder}_bench gui)
    target_compile_definitions(q_${folder}_bench PRIVATE QV_SHARED_TESTDATA="${QV_SHARED_TESTDATA}")
  endif()
endforeach()

# The layer panel's blend list reads the names of a test plug-in.
if(QV_TESTS AND TARGET q_widgets_test)
  target_compile_definitions(q_widgets_test PRIVATE QV_TEST_PLUGIN_NAMES="$<TARGET_FILE:qv_blend_test_names>")
  add_dependencies(q_widgets_test qv_blend_test_names)
endif()
if(QV_TESTS AND TARGET q_panels_test)
  target_compile_definitions(q_panels_test PRIVATE QV_TEST_PLUGIN_NAMES="$<TARGET_FILE:qv_blend_test_names>"
                                                QV_RESOURCES="${PROJECT_SOURCE_DIR}/resources")
  add_dependencies(q_panels_test qv_blend_test_names)
endif()

# The scripts' string type is an object the script engine places: on its own stack, 4 bytes a
# word, its variables, the arguments it hands the program and the places for the results lie
# where a std::basic_string may not (ScriptHost.StringsCrossAtEveryPlaceOfTheEnginesStack). The
# string behaviours registered with the engine construct, read and destroy them in place, so the
# alignment check is off for that one file; x86-64 reads them as any other.
if(QV_SANITIZE)
  set_source_files_properties(script/script_string.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=alignment)
endif()

# The scripts' arrays and the give-back of what scripts hold are what script_array_fuzz and
# script_give_back_fuzz are about: their code gets the coverage the fuzzer steers by, as the core does.
if(QV_FUZZ)
  set_source_files_properties(script/script_array.cpp script/script_hold.cpp PROPERTIES COMPILE_OPTIONS
                              -fsanitize=fuzzer-no-link SKIP_PRECOMPILE_HEADERS ON)
endif()

# The script tests hold the scripting reference to what the host registers, and run its example.
if(QV_TESTS AND TARGET q_script_test)
  target_compile_definitions(q_script_test PRIVATE QV_SCRIPTING_DOC="${PROJECT_SOURCE_DIR}/docs/scripting.md")
endif()
