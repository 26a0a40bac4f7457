</main>
<footer class="site-foot">
<a href="indmain.html" target="_top">Back to the index</a>
<span class="stamp">Updated DateTime</span>
</footer>
</body>
</html>
