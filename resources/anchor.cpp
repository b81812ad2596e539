// The resource objects of this library are linked into every program that uses it;
// a library needs at least one source of its own.
namespace calendar_resources {
int anchor() { return 0; }
}  // namespace calendar_resources
