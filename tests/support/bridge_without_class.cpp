// A module at the bridge's place that lacks the bridge class.
extern "C" {
__attribute__((visibility("default"))) int parlevoNotABridge = 1;
}
