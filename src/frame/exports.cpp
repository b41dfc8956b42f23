// The exported C functions.
