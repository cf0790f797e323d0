PLACEHOLDER FILE - this is not a driver.
It stands in for a driver file of the PCI Plug & Play Ethernet Card
on the Parvo driver disk, so that Parvoset has files to install.
Stands in for: the packet driver
