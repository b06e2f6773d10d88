local a, i = {}, 0
while i < 1000000 do a[#a + 1] = i; i = i + 1 end
local s, n = 0, #a
i = 0
while i < n do s = s + a[i + 1]; i = i + 1 end
print(s)
