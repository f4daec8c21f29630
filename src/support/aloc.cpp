// placeholder until the module lands
namespace torvask {
void reset_aloc() {}
}  // namespace torvask
