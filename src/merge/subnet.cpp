// placeholder until the module lands
namespace torvask {
void reset_merge() {}
}  // namespace torvask
