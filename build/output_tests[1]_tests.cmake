add_test([=[TextBufferTest.GrowsByHalfOrToFit]=]  /work/main/build/output_tests [==[--gtest_filter=TextBufferTest.GrowsByHalfOrToFit]==] --gtest_also_run_disabled_tests)
set_tests_properties([=[TextBufferTest.GrowsByHalfOrToFit]=]  PROPERTIES WORKING_DIRECTORY /work/main/build SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==] TIMEOUT 600)
set(  output_tests_TESTS TextBufferTest.GrowsByHalfOrToFit)
