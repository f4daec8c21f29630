// placeholder until the module lands
namespace torvask {
void reset_netlist() {}
}  // namespace torvask
