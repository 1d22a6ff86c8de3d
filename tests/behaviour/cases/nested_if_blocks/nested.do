if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
if (1) (
testmessage oneCharString innermost
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
)
testmessage oneCharString after
