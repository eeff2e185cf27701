// Returns the constant 42, with no input and no side effects.
int Answer() { return 42; }
