// placeholder until the module lands
namespace torvask {
void reset_output() {}
}  // namespace torvask
