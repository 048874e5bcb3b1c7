// import_sample.exe: a program that imports dll_probe.dll, a DLL of its own,
// as a sample the program-file check must reject.
extern "C" __declspec(dllimport) int dllProbe();

int main() { return dllProbe(); }
