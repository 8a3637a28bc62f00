# The property pages and dialogs of PrintProps and what they share; built
# into the plug-in's static library (plugin/CMakeLists.txt). A page's file
# joins this list.
set(PRINTPROPS_PAGE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/field_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_wrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_state_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_tooltips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_bitmaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combo_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_index_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_units.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apply_devmode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basic_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watermark_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/advanced_dialog.cpp)

# The page tests drive real sheets through the spooler with the test user.
set(PRINTPROPS_PAGE_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/sheet_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/field_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/control_wrappers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/page_state_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/paper_units_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/apply_devmode_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/property_sheets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/device_page_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/advanced_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/page_helpers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/sheet_pictures_test.cpp)
