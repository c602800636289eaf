list(APPEND TEST_SOURCES tests/engine/physics/physics_test.cpp tests/engine/physics/ray_box_test.cpp
     tests/engine/physics/pipeline_test.cpp tests/engine/physics/trigger_cores_test.cpp)
