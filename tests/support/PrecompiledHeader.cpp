// Holds nothing: its target only compiles the tests' precompiled header, which the suites reuse.
