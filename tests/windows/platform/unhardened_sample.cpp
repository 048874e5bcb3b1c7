// unhardened_sample.exe: a program linked without relocations, DYNAMIC_BASE
// and NX_COMPAT, as a sample the program-file check must reject.
int main() { return 0; }
