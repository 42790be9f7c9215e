# Helpers shared by the project's CMake files.

# The Qt headers nearly every translation unit includes; precompiled once per library.
set(KELVANI_PCH_HEADERS
    <QObject> <QString> <QStringList> <QByteArray> <QVariant> <QList> <QVector>
    <QHash> <QMap> <QSet> <QDateTime> <QTimer> <QPointer> <QSharedPointer>
    <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue> <QMutex>)

# Collects the sources below DIR (headers included, so AUTOMOC sees every Q_OBJECT).
function(kelvani_collect_sources out dir)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
        "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# One QtTest executable per tst_*.cpp file; the other sources of its folder (helpers,
# fixtures' code) are compiled into it. Tests below tests/ui/ link the interface library,
# all others only the core one. Each run gets its own HOME and XDG folders.
function(kelvani_add_test_dir dir)
    file(GLOB tests CONFIGURE_DEPENDS "${dir}/tst_*.cpp")
    file(GLOB helpers CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(FILTER helpers EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
    foreach(test_source IN LISTS tests)
        get_filename_component(name "${test_source}" NAME_WE)
        add_executable(${name} ${test_source} ${helpers})
        target_link_libraries(${name} PRIVATE kelvani_test_support)
        target_compile_definitions(${name} PRIVATE
            KELVANI_TEST_DATA_DIR="${dir}"
            KELVANI_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
        if(dir MATCHES "^${PROJECT_SOURCE_DIR}/tests/ui(/|$)")
            target_link_libraries(${name} PRIVATE kelvani_ui_test_support)
            target_precompile_headers(${name} REUSE_FROM kelvani_ui_test_support)
        else()
            target_precompile_headers(${name} REUSE_FROM kelvani_test_support)
        endif()
        add_test(NAME ${name}
            COMMAND bash "${PROJECT_SOURCE_DIR}/tools/test/run-isolated.sh" $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    endforeach()
endfunction()
