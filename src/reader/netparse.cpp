// placeholder until the module lands
namespace torvask {
void reset_scanner() {}
}  // namespace torvask
